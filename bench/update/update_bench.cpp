// Drives the updater's own code on one package, for the update benchmark.
//
//   update_bench verify   <package> <package.minisig> <key.pub>
//       checks the signature the way a download does (the bytes fed as they arrive) and
//       exits 0 when it holds; timed from outside against b2sum on the same file.
//   update_bench download <url> <package.minisig> <key.pub> <destination>
//       the updater's streamed, verified download; prints "peak_rss_kib N" (VmHWM) at the end.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base64.hpp"
#include "update/download.hpp"
#include "platform/http.hpp"
#include "update/minisign.hpp"

using namespace tarnwick::update;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

int fail(const std::string& what) {
  std::cerr << "update_bench: " << what << "\n";
  return 1;
}

int verify(const std::string& package, const std::string& sig_path, const std::string& key_path) {
  auto key = PublicKey::parse(slurp(key_path));
  if (!key) return fail(key.error());
  auto sig = SignatureFile::parse(slurp(sig_path));
  if (!sig) return fail(sig.error());
  Verifier verifier(*key, std::move(*sig));
  if (auto header = verifier.check_header(); !header) return fail(header.error());
  std::ifstream in(package, std::ios::binary);
  if (!in) return fail("cannot open " + package);
  // libcurl hands the download over in pieces of at most 16 KiB; 64 KiB reads keep the
  // file side from being the bottleneck of the comparison.
  std::vector<char> buffer(64 << 10);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (in.gcount() > 0)
      verifier.update(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
  }
  if (auto done = verifier.finish(); !done) return fail(done.error());
  return 0;
}

int download(const std::string& url, const std::string& sig_path, const std::string& key_path,
             const std::string& destination) {
  auto keys = TrustedKeys::from_settings(tarnwick::platform::base64_encode(slurp(key_path)), "");
  if (!keys) return fail(keys.error());
  tarnwick::platform::HttpPolicy policy;
  policy.allow_loopback_http = true;
  auto http = tarnwick::platform::make_http_client(policy);
  DownloadRequest request;
  request.url = url;
  request.signature_base64 = tarnwick::platform::base64_encode(slurp(sig_path));
  request.destination = destination;
  DownloadEvents events;
  if (auto done = download_verified(*http, request, *keys, events); !done)
    return fail(done.error());
  std::cout << "peak_rss_kib " << peak_rss_kib() << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 4 && args[0] == "verify") return verify(args[1], args[2], args[3]);
  if (args.size() == 5 && args[0] == "download")
    return download(args[1], args[2], args[3], args[4]);
  std::cerr
      << "usage: update_bench verify <package> <sig> <pub> | download <url> <sig> <pub> <dest>\n";
  return 2;
}
