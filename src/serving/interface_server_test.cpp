/*
 * Packs small files in memory with zstd, serves them through InterfaceServer and checks status,
 * MIME type, headers and body; further tests check the MIME table and the policy text directly.
 * The fixture builds the packed table before each test body runs, so a test has only to construct
 * a server over it.
 */
#include "serving/interface_server.hpp"

#include <gtest/gtest.h>
#include <zstd.h>

#include "serving/csp.hpp"

namespace tarnwick {
namespace {

struct Packed {
  std::string path, compressed, original;
};

// Compresses into a buffer of the worst-case size, then cuts it to the length ZSTD_compress
// returns. The content is moved into the result only after it has been read.
Packed pack(std::string path, std::string content) {
  std::string out(ZSTD_compressBound(content.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), content.data(), content.size(), 3));
  return {std::move(path), std::move(out), std::move(content)};
}

class InterfaceServerTest : public ::testing::Test {
 protected:
  // Each entry borrows its path and bytes from packs, which is declared before files and so is
  // already filled here. Changing packs afterwards could leave those pointers dangling.
  InterfaceServerTest() {
    for (const auto& p : packs) {
      files.push_back({p.path, reinterpret_cast<const unsigned char*>(p.compressed.data()),
                       p.compressed.size(), p.original.size()});
    }
  }
  std::vector<Packed> packs{pack("index.html", "<!doctype html><p>hi</p>"),
                            pack("assets/app-1a2b.js", "console.log(1)"),
                            pack("assets/Inter Variable.woff2", std::string(3000, 'x'))};
  std::vector<PackedFile> files;
};

TEST_F(InterfaceServerTest, ServesFilesWithTheirTypeAndThePolicyOnTheEntryPageOnly) {
  InterfaceServer server(files, "index.html", "default-src 'self'");
  struct Case {
    std::string path;
    int status;
    std::string type;
    bool csp;
  };
  // An empty path and "/index.html?x=1#top" both reach the entry page and carry the policy.
  // "../index.html" is looked up as it is written, with no folder resolved, and matches no key.
  const Case cases[] = {
      {"index.html", 200, "text/html; charset=utf-8", true},
      {"", 200, "text/html; charset=utf-8", true},
      {"/index.html?x=1#top", 200, "text/html; charset=utf-8", true},
      {"assets/app-1a2b.js", 200, "text/javascript; charset=utf-8", false},
      {"assets/Inter%20Variable.woff2", 200, "font/woff2", false},
      {"assets/missing.js", 404, "text/plain; charset=utf-8", false},
      {"../index.html", 404, "text/plain; charset=utf-8", false},
  };
  for (const auto& c : cases) {
    auto r = server.serve(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.mime_type, c.type) << c.path;
    bool has_csp = !r.headers.empty() && r.headers[0].first == "Content-Security-Policy";
    EXPECT_EQ(has_csp, c.csp) << c.path;
  }
  // 3000 equal bytes compress to far fewer, so a body that skipped decompression would not match.
  EXPECT_EQ(server.serve("assets/Inter%20Variable.woff2").body, std::string(3000, 'x'));
}

TEST(MimeTypes, CoverWhatAViteBuildEmits) {
  const std::pair<const char*, const char*> cases[] = {
      {"a.css", "text/css; charset=utf-8"},
      {"a.mjs", "text/javascript; charset=utf-8"},
      {"a.svg", "image/svg+xml"},
      {"a.PNG", "image/png"},
      {"a.webp", "image/webp"},
      {"a.mp4", "video/mp4"},
      {"a.webm", "video/webm"},
      {"a.woff", "font/woff"},
      {"a.json", "application/json"},
      {"dir.v2/file", "application/octet-stream"},
      {"noext", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(mime_type_for(path), type) << path;
}

TEST(ContentSecurityPolicy, NamesTheWebApiOriginFromTheBuildSettings) {
  BuildSettings release;
  release.api_base_url = "https://api.tarnwick.fr/api";
  release.site_url = "https://tarnwick.fr";
  EXPECT_EQ(content_security_policy(release),
            "default-src 'self' tarnwick-app: https://tarnwick-app.localhost; "
            "connect-src 'self' https://api.tarnwick.fr https://cdn.discordapp.com; "
            "img-src 'self' data: blob: https: tarnwick-app: https://tarnwick-app.localhost; "
            "media-src 'self' blob: tarnwick-app: https://tarnwick-app.localhost; "
            "style-src 'self' 'unsafe-inline'; font-src 'self' data:");
  // A plain http API is not covered by https: in img-src, so its origin, port included and /api
  // dropped, has to appear there as well as in connect-src.
  BuildSettings dev;
  dev.api_base_url = "http://127.0.0.1:8787/api";
  dev.site_url = "http://127.0.0.1:8787";
  dev.allow_loopback_http = true;
  auto csp = content_security_policy(dev);
  EXPECT_NE(csp.find("connect-src 'self' http://127.0.0.1:8787 https://cdn.discordapp.com;"),
            std::string::npos);
  EXPECT_NE(csp.find("img-src 'self' data: blob: https: tarnwick-app: "
                     "https://tarnwick-app.localhost http://127.0.0.1:8787;"),
            std::string::npos);
}

}  // namespace
}  // namespace tarnwick
