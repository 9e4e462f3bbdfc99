// The updater against a hostile or failing server on loopback: a downgrade signed by the
// right key, a package signed by another key, a download cut in the middle, one that
// stalls, one larger than announced and one without end. Nothing may be installed, and a
// large package never sits whole in memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "harness.hpp"
#include "platform/base64.hpp"
#include "update/download.hpp"
#include "update/updater.hpp"

namespace {

using hardening::LoopbackServer;
using hardening::TempTree;
using nlohmann::json;
using ::testing::AnyOf;
using ::testing::HasSubstr;
namespace fs = std::filesystem;
using namespace tarnwick::update;
using tarnwick::Status;
namespace platform = tarnwick::platform;

// Returns what the command printed, errors included, and drops its exit status. Callers therefore
// judge by output or by the files produced. pclose waits for the command, so those files are
// complete on return. An empty string means no output, or that popen failed.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ::pclose(p);
  }
  return out;
}

// A password-less key made by the real minisign.
struct Key {
  fs::path pub, sec;
  Key(const fs::path& dir, const std::string& name)
      : pub(dir / (name + ".pub")), sec(dir / (name + ".key")) {
    // The -W option makes a key without a password and -f overwrites an existing pair. Input comes
    // from /dev/null so that a prompt cannot hang the suite.
    run("minisign -G -W -f -p " + pub.string() + " -s " + sec.string() + " </dev/null");
  }
  // The setting is the base64 of the whole .pub file, its comment line included, not just of the
  // key line.
  std::string setting() const { return platform::base64_encode(hardening::read_text(pub)); }
  // As packaging signs a release: the trusted comment names the version the package is.
  std::string sign(const fs::path& file, const std::string& version = "1.0.52") const {
    fs::path sig = file.string() + ".minisig";
    // The same package is signed repeatedly under different versions. Removing the old signature
    // first means a failed minisign run cannot pass off an earlier one as this call's result.
    fs::remove(sig);
    // The tabs reach minisign as real tab characters inside single quotes, so neither the file
    // name nor the version may contain a single quote. The trusted comment is itself covered by
    // the signature and cannot be edited afterwards without the secret key.
    run("minisign -S -s " + sec.string() + " -m " + file.string() + " -x " + sig.string() +
        " -t 'timestamp:1767225600\tfile:" + file.filename().string() + "\tversion:" + version +
        "' </dev/null");
    return platform::base64_encode(hardening::read_text(sig));
  }
};

class UpdateAbuse : public ::testing::Test {
 protected:
  void SetUp() override {
    // The shell prints the tool's path if it finds it and nothing otherwise. Skipping in SetUp
    // also keeps the test body from running without keys.
    if (run("command -v minisign").empty()) GTEST_SKIP() << "minisign is not installed";
    dir = tree.root() / "work";
    fs::create_directories(dir);
    right = std::make_unique<Key>(dir, "right");
    other = std::make_unique<Key>(dir, "other");
    executable = dir / "tarnwick";
    hardening::write_text(executable, "#!/bin/sh\necho 1.0.51\n");
    package = dir / "package";
    // The package is 100023 bytes: 22 of script, 100000 of padding and a newline. The transfer
    // cases below cut it at half, 50011 bytes, which falls inside the padding.
    hardening::write_text(package, "#!/bin/sh\necho 1.0.52\n" + std::string(100000, '#') + "\n");
  }

  UpdaterConfig config() {
    UpdaterConfig c;
    c.feed_url_template = server.url("/feed/{{target}}/{{arch}}/{{current_version}}");
    c.public_key_base64 = right->setting();
    c.current_version = "1.0.51";
    c.target = "linux";
    c.download_dir = dir / "updates";
    c.executable = executable;
    c.http.allow_loopback_http = true;
    // The stalling case has to wait this long before the client gives up, so a short value keeps
    // the suite quick.
    c.http.stall_timeout = std::chrono::seconds(1);
    c.http.connect_timeout = std::chrono::seconds(5);
    return c;
  }

  void serve_feed(const std::string& version, const std::string& signature,
                  const std::string& path = "/package") {
    std::string body = json({{"version", version},
                             {"notes", "n"},
                             {"pub_date", "2026-12-01T00:00:00Z"},
                             {"url", server.url(path)},
                             {"signature", signature}})
                           .dump();
    // This path is the template from config() with its placeholders filled in. A change to the
    // target or current version there must be repeated here, or the check finds no feed. The body
    // is captured by value because the handler runs after this method has returned.
    server.route("/feed/linux/x86_64/1.0.51", [body](int fd) {
      LoopbackServer::send_all(fd,
                               LoopbackServer::head(200, "application/json", body.size()) + body);
    });
  }
  void serve_package(const std::string& path, std::function<void(int, const std::string&)> how) {
    // The bytes are read when the route is registered, so a later change to the file does not
    // alter what is served.
    std::string bytes = hardening::read_text(package);
    server.route(path, [bytes, how](int fd) { how(fd, bytes); });
  }

  // The whole package with its length, as a sound server sends it.
  static void send_whole(int fd, const std::string& bytes) {
    LoopbackServer::send_all(
        fd, LoopbackServer::head(200, "application/octet-stream", bytes.size()) + bytes);
  }

  // Nothing installed and nothing left half-written in the download folder.
  void expect_untouched() {
    EXPECT_EQ(hardening::read_text(executable), "#!/bin/sh\necho 1.0.51\n");
    // The folder may not exist when the refusal comes before the download. When it does exist it
    // must be empty: a complete file counts as a failure too.
    if (fs::exists(dir / "updates"))
      for (const auto& e : fs::directory_iterator(dir / "updates"))
        ADD_FAILURE() << "left behind: " << e.path();
  }

  // check, then download; the first refusal, with install tried whatever it was. A signature
  // that names a key or release the launcher does not take is refused by the check itself,
  // before a byte of the package is fetched.
  Status check_download_install() {
    Updater updater(config());
    auto found = updater.check();
    // A refusal by the check comes back in the same form as one by the download, so callers can
    // look at the message without knowing which step refused.
    if (!found) return Status::fail(found.error());
    EXPECT_TRUE(*found) << "the feed offered no update";
    if (!found || !*found) return Status::fail("no update");
    auto id = (*found)->id;
    auto downloaded = updater.download(id, {});
    if (!downloaded) {
      // A failed download must not leave anything installable under its id. After a successful
      // download install is not tried, and the caller sees the success as its failure.
      EXPECT_FALSE(updater.install(id)) << "installed a package that failed its download";
    }
    return downloaded;
  }

  TempTree tree;
  LoopbackServer server;
  fs::path dir, executable, package;
  std::unique_ptr<Key> right, other;
};

TEST_F(UpdateAbuse, ADowngradeSignedByTheRightKeyIsNotOffered) {
  // Against the current 1.0.51 these are an older patch, the same version, a lower minor with a
  // higher patch, a pre-release that sorts before its release, and an older version with a "v"
  // prefix. Each signature names the version the feed announces, so only the ordering can rule the
  // offer out.
  for (const char* version : {"1.0.50", "1.0.51", "0.9.99", "1.0.51-rc.1", "v1.0.0"}) {
    serve_feed(version, right->sign(package, version));
    serve_package("/package", send_whole);
    Updater updater(config());
    auto found = updater.check();
    // Having nothing to offer is a successful check with an empty value, not an error.
    ASSERT_TRUE(found) << found.error();
    EXPECT_FALSE(found->has_value()) << version;
    // No offer was made, so there is no id to use; an arbitrary one must be refused by both calls.
    EXPECT_FALSE(updater.download(1, {})) << version;
    EXPECT_FALSE(updater.install(1)) << version;
    expect_untouched();
  }
}

TEST_F(UpdateAbuse, APackageWhoseSignatureDoesNotMatchIsRefused) {
  struct Case {
    const char* name;
    const Key* signer;
    bool changed_after_signing;
  };
  const Case cases[] = {
      {"signed by another key", other.get(), false},
      {"changed after signing", right.get(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference's distance from the start of the array is the case's index, giving /package/0
    // and /package/1. Taking c by value would break this arithmetic.
    const std::string path = std::string("/package/") + std::to_string(&c - cases);
    serve_feed("1.0.52", c.signer->sign(package), path);
    serve_package(path, [changed = c.changed_after_signing](int fd, std::string b) {
      // Flips the lowest bit of byte 50011, turning a '#' into a double quote. The length stays
      // the same, so only the signature can reveal the change. The handler's copy is changed, not
      // the stored bytes.
      if (changed) b[b.size() / 2] ^= 1;
      send_whole(fd, b);
    });
    auto outcome = check_download_install();
    ASSERT_FALSE(outcome);
    EXPECT_THAT(outcome.error(), HasSubstr("signature"));
    expect_untouched();
  }
}

TEST_F(UpdateAbuse, BrokenTransfersInstallNothing) {
  struct Case {
    const char* name;
    std::function<void(int, const std::string&)> serve;
  };
  const std::vector<Case> cases = {
      {"cut in the middle",
       [](int fd, const std::string& b) {
         LoopbackServer::send_all(fd,
                                  LoopbackServer::head(200, "application/octet-stream", b.size()) +
                                      b.substr(0, b.size() / 2));
       }},
      {"cut without a length",
       [](int fd, const std::string& b) {
         // With no announced length, the closed connection marks the end of the body. The transfer
         // looks complete at 50011 bytes and only verification can tell.
         LoopbackServer::send_all(
             fd, LoopbackServer::head(200, "application/octet-stream", std::nullopt) +
                     b.substr(0, b.size() / 2));
       }},
      {"larger than announced",
       [](int fd, const std::string& b) {
         // Announces 50011 bytes and sends 200046.
         LoopbackServer::send_all(
             fd, LoopbackServer::head(200, "application/octet-stream", b.size() / 2) + b + b);
       }},
      {"more bytes after the package",
       [](int fd, const std::string& b) {
         // The first 100023 bytes are the genuine package, so verification has to cover everything
         // received, here 100031 bytes, and not stop at a valid beginning.
         LoopbackServer::send_all(
             fd,
             LoopbackServer::head(200, "application/octet-stream", std::nullopt) + b + "trailing");
       }},
      {"stalls after a first piece",
       [this](int fd, const std::string& b) {
         LoopbackServer::send_all(
             fd,
             LoopbackServer::head(200, "application/octet-stream", b.size()) + b.substr(0, 1000));
         // Holds the connection open, sending nothing, until the client gives up on it.
         char c;
         // Returning at once would end the connection and turn this into another cut transfer.
         // recv blocks until the client closes, which yields 0, or fails.
         while (!server.stopping() && ::recv(fd, &c, 1, 0) > 0) {}
       }},
      {"status 500",
       [](int fd, const std::string&) {
         LoopbackServer::send_all(fd, "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The signature is valid for the intact package in every case, so a refusal comes from the
    // transfer and not from the key.
    serve_feed("1.0.52", right->sign(package),
               std::string("/package/") + std::to_string(&c - cases.data()));
    serve_package(std::string("/package/") + std::to_string(&c - cases.data()), c.serve);
    auto outcome = check_download_install();
    EXPECT_FALSE(outcome);
    expect_untouched();
  }
}

// Reads the process's peak resident memory in KiB; stol skips the padding after the label and
// stops before the unit. Gives -1 if the line is absent.
long peak_rss_kib() {
  std::istringstream status(hardening::read_text("/proc/self/status"));
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST_F(UpdateAbuse, AnEndlessOrOversizedPackageIsCutOffAndNeverHeldInMemory) {
  const auto keys = TrustedKeys::from_settings(right->setting(), "");
  ASSERT_TRUE(keys);
  // A genuine signature, but for the small package. It lets the transfers begin, and can match
  // none of the bodies served here.
  const std::string signature = right->sign(package);
  const std::string block(1 << 20, 'z');
  // No length and no end: the transfer stops at the size limit.
  server.route("/endless", [&](int fd) {
    LoopbackServer::send_all(fd,
                             LoopbackServer::head(200, "application/octet-stream", std::nullopt));
    // The loop ends after 4 GiB, far beyond the 64 MiB limit, so a client that ignored the limit
    // would still let the test finish.
    for (int i = 0; i < 4096 && !server.stopping(); ++i) LoopbackServer::send_all(fd, block);
  });
  // An announced length above the limit: refused before the body.
  server.route("/announced", [&](int fd) {
    // The cast comes before the shift because 8 << 30 does not fit in an int. The result, 8 GiB,
    // is above this case's limit of 1 GiB.
    LoopbackServer::send_all(
        fd, LoopbackServer::head(200, "application/octet-stream", uint64_t(8) << 30) + block);
  });
  // 256 MiB with a wrong signature: streamed through, then refused.
  server.route("/large", [&](int fd) {
    LoopbackServer::send_all(
        fd, LoopbackServer::head(200, "application/octet-stream", uint64_t(256) << 20));
    // Sends exactly the 256 MiB announced, so neither the length nor the 1 GiB limit gives cause
    // to refuse and the signature check decides.
    for (int i = 0; i < 256 && !server.stopping(); ++i) LoopbackServer::send_all(fd, block);
  });
  platform::HttpPolicy policy;
  policy.allow_loopback_http = true;
  policy.stall_timeout = std::chrono::seconds(5);
  auto http = platform::make_http_client(policy);
  struct Case {
    const char* path;
    uint64_t limit;
    const char* message;
  };
  for (const Case& c : {Case{"/endless", uint64_t(64) << 20, "larger than allowed"},
                        Case{"/announced", uint64_t(1) << 30, "larger than allowed"},
                        Case{"/large", uint64_t(1) << 30, "signature"}}) {
    SCOPED_TRACE(c.path);
    hardening::write_text("/proc/self/clear_refs", "5");  // restarts the peak-memory count
    const long before = peak_rss_kib();
    // Calls the download directly, without an Updater, so that each case can set its own limit.
    // The target lies in the folder expect_untouched() inspects, so a partial file left there
    // fails the test.
    DownloadRequest request{server.url(c.path), signature, dir / "updates" / "pkg", c.limit};
    auto outcome = download_verified(*http, request, *keys, {});
    const long grown_mib = (peak_rss_kib() - before) / 1024;
    ASSERT_FALSE(outcome);
    EXPECT_THAT(outcome.error(), HasSubstr(c.message));
    // The package's size is 64 to 256 MiB; a reader that held it would grow by as much.
    EXPECT_LT(grown_mib, 32) << "peak memory grew by " << grown_mib << " MiB";
    std::printf("[ hardening ] %s: refused (%s); peak memory grew by %ld MiB\n", c.path,
                outcome.error().c_str(), grown_mib);
    expect_untouched();
  }
}

}  // namespace
