#pragma once
// What the updater's suites add to the host's test harness (src/testing): one temporary home for
// the whole test program, keys and signatures made by the real minisign tool, and a server step
// that waits for the test.
// Header-only so the module's library never contains them.

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base64.hpp"
#include "testing/child_process.hpp"
#include "testing/loopback_server.hpp"
#include "testing/temp_home.hpp"
#include "testing/text_files.hpp"
#include "update/release_stamp.hpp"
#include "update/updater.hpp"

namespace tarnwick::update::testing {

namespace fs = std::filesystem;
using tarnwick::testing::Child;
using tarnwick::testing::ChildOptions;
using tarnwick::testing::ChildOutput;
using tarnwick::testing::Exchange;
using tarnwick::testing::LoopbackServer;
using tarnwick::testing::read_text;
using tarnwick::testing::run;
using tarnwick::testing::write_text;

// One temporary home (HOME and the XDG folders) for the whole test program, removed at exit;
// dir() makes a fresh folder in it.
class TestHome : public ::testing::Environment {
 public:
  void SetUp() override {
    home_.emplace();
    home_->apply_to_this_process();
  }
  void TearDown() override { home_.reset(); }
  static fs::path dir(const std::string& name) {
    static std::atomic<int> n{0};
    fs::path p = fs::path(std::getenv("HOME")) / (name + "-" + std::to_string(n++));
    fs::create_directories(p);
    return p;
  }

 private:
  std::optional<tarnwick::testing::TempHome> home_;
};

// A key pair made by the real minisign tool, and signatures made with it.
struct MinisignKey {
  fs::path pub, sec;

  static MinisignKey generate() {
    fs::path dir = TestHome::dir("key");
    MinisignKey key{dir / "k.pub", dir / "k.key"};
    auto r = run({"minisign", "-G", "-W", "-p", key.pub.string(), "-s", key.sec.string()});
    if (r.status != 0) throw std::runtime_error("minisign -G failed: " + r.output);
    return key;
  }
  // Base64 of the whole public-key file: the form of the build setting.
  std::string public_setting() const { return platform::base64_encode(read_text(pub)); }

  // Base64 of the whole signature file: the form of the feed's "signature".
  std::string sign(const fs::path& file, bool legacy = false,
                   const std::string& trusted = "") const {
    fs::path sig = file.string() + ".minisig";
    std::vector<std::string> argv = {"minisign", "-S",          "-s", sec.string(),
                                     "-m",       file.string(), "-x", sig.string()};
    if (legacy) argv.emplace_back("-l");
    if (!trusted.empty()) {
      argv.emplace_back("-t");
      argv.push_back(trusted);
    }
    auto r = run(argv);
    if (r.status != 0) throw std::runtime_error("minisign -S failed: " + r.output);
    return platform::base64_encode(read_text(sig));
  }
  // As packaging signs a release: the trusted comment names its version and file.
  std::string sign_release(const fs::path& file, const std::string& version,
                           bool legacy = false) const {
    return sign(file, legacy, release_stamp_text(version, file.filename().string(), 1767225600));
  }
};

// The settings of a Linux launcher 1.0.51 at dir/app/tarnwick, its downloads in dir/downloads,
// checking the feed at `base`/feed/... with the key `public_key` (its setting's Base64).
inline UpdaterConfig loopback_updater_config(const std::string& base, const fs::path& dir,
                                             const std::string& public_key) {
  UpdaterConfig config;
  config.feed_url_template = base + "/feed/{{target}}/{{arch}}/{{current_version}}";
  config.public_key_base64 = public_key;
  config.current_version = "1.0.51";
  config.target = "linux";
  config.download_dir = dir / "downloads";
  config.executable = dir / "app" / "tarnwick";
  config.http.allow_loopback_http = true;
  return config;
}

// Lets a server step wait for the test: `wait_for(n)` blocks until `release` has been called
// n times, or the gate is opened for good when the test ends.
class Gate {
 public:
  void release() {
    std::lock_guard lock(m_);
    ++released_;
    cv_.notify_all();
  }
  void open() {
    std::lock_guard lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  void wait_for(int n) {
    std::unique_lock lock(m_);
    cv_.wait(lock, [&] { return open_ || released_ >= n; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int released_ = 0;
  bool open_ = false;
};

// Streams `bytes` in `chunk` pieces, announcing the length or not; before piece k (k >= 1) it
// waits until the test has seen k pieces arrive, so every piece is its own read on the client.
inline void stream_in_chunks(const Exchange& ex, std::string_view bytes, size_t chunk,
                             bool announce, Gate* gate) {
  std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
  head += announce ? "Content-Length: " + std::to_string(bytes.size()) + "\r\n\r\n" : "\r\n";
  ex.send(head);
  int k = 0;
  for (size_t at = 0; at < bytes.size(); at += chunk, ++k) {
    if (gate && k > 0) gate->wait_for(k);
    if (!ex.send(bytes.substr(at, chunk))) return;
  }
}

}  // namespace tarnwick::update::testing
