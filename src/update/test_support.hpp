#pragma once
// Test helpers shared by the updater's suites: a private HOME, keys and signatures made by the
// real minisign tool, a loopback HTTP server whose answers a test scripts, and child processes.
// Header-only so the module's library never contains them.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base64.hpp"
#include "update/release_stamp.hpp"

extern char** environ;

namespace tarnwick::update::testing {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A fresh folder used as HOME and XDG base for the whole test binary, removed at exit.
class TempHome : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "tarnwick-update-test-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    for (const char* sub : {"config", "cache", "data", "state"})
      fs::create_directories(root_ / sub);
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  static fs::path dir(const std::string& name) {
    static std::atomic<int> n{0};
    fs::path p = fs::path(std::getenv("HOME")) / (name + "-" + std::to_string(n++));
    fs::create_directories(p);
    return p;
  }

 private:
  fs::path root_;
};

// A child whose stdout the test reads line by line while it runs.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& extra_env) {
    int pipefd[2];
    if (::pipe(pipefd) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipefd[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipefd[0]);
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    for (const auto& [k, v] : extra_env) env_text.push_back(k + "=" + v);
    std::vector<char*> envp, args;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Looked up on PATH when it is a bare name ("minisign").
    int rc = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipefd[1]);
    if (rc != 0) {
      ::close(pipefd[0]);
      throw std::runtime_error("spawn failed: " + argv[0]);
    }
    out_ = pipefd[0];
  }
  ~Child() {
    if (out_ >= 0) ::close(out_);
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  // The next line, or nullopt at end of output.
  std::optional<std::string> line() {
    while (true) {
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string l = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return l;
      }
      char buf[4096];
      ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) {
        if (buffer_.empty()) return std::nullopt;
        return std::exchange(buffer_, {});
      }
      buffer_.append(buf, size_t(n));
    }
  }
  // Everything not read yet, up to the end of the output.
  std::string rest() {
    std::string out = std::exchange(buffer_, {});
    char buf[4096];
    for (ssize_t n; (n = ::read(out_, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    return out;
  }
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

struct ProcessResult {
  int status = -1;
  std::string output;
};

// Runs a program to completion with stdin closed, capturing stdout and stderr together.
inline ProcessResult run(const std::vector<std::string>& argv) {
  ProcessResult result;
  try {
    Child child(argv, {});
    result.output = child.rest();
    result.status = child.wait();
  } catch (const std::runtime_error& e) {
    result.output = e.what();
  }
  return result;
}

// A key pair made by the real minisign tool, and signatures made with it.
struct MinisignKey {
  fs::path pub, sec;

  static MinisignKey generate() {
    fs::path dir = TempHome::dir("key");
    MinisignKey key{dir / "k.pub", dir / "k.key"};
    auto r = run({"minisign", "-G", "-W", "-p", key.pub.string(), "-s", key.sec.string()});
    if (r.status != 0) throw std::runtime_error("minisign -G failed: " + r.output);
    return key;
  }
  // Base64 of the whole public-key file: the form of the build setting.
  std::string public_setting() const { return platform::base64_encode(read_file(pub)); }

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
    return platform::base64_encode(read_file(sig));
  }
  // As packaging signs a release: the trusted comment names its version and file.
  std::string sign_release(const fs::path& file, const std::string& version,
                           bool legacy = false) const {
    return sign(file, legacy, release_stamp_text(version, file.filename().string(), 1767225600));
  }
};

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

// One answer per request; `send` writes raw bytes so a test can shape the transfer.
struct Exchange {
  std::string method, path;
  int fd;
  std::string head;  // the request line and headers, as sent
  // The value of request header `name` (case as sent), or empty.
  std::string header(std::string_view name) const {
    const std::string key = "\r\n" + std::string(name) + ": ";
    const size_t at = head.find(key);
    if (at == std::string::npos) return {};
    const size_t from = at + key.size();
    return head.substr(from, head.find("\r\n", from) - from);
  }
  bool send(std::string_view bytes) const {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(size_t(n));
    }
    return true;
  }
  void respond(int status, std::string_view body,
               std::string_view type = "application/json") const {
    std::ostringstream response_head;
    response_head << "HTTP/1.1 " << status << " X\r\nContent-Type: " << type
                  << "\r\nContent-Length: " << body.size() << "\r\nConnection: close\r\n\r\n";
    send(response_head.str());
    send(body);
  }
};

// HTTP/1.1 on 127.0.0.1 with a port of the system's choosing; one thread per connection.
class LoopbackServer {
 public:
  using Handler = std::function<void(const Exchange&)>;

  explicit LoopbackServer(Handler handler) : handler_(std::move(handler)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listen_fd_, 16) != 0)
      throw std::runtime_error("loopback server could not listen");
    socklen_t len = sizeof addr;
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    accept_thread_ = std::thread([this] { accept_loop(); });
  }
  ~LoopbackServer() {
    stopping_ = true;
    ::shutdown(listen_fd_, SHUT_RDWR);
    ::close(listen_fd_);
    accept_thread_.join();
    std::lock_guard lock(m_);
    for (auto& t : workers_) t.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> paths() {
    std::lock_guard lock(m_);
    return paths_;
  }

 private:
  void accept_loop() {
    while (!stopping_) {
      int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (stopping_) return;
        continue;
      }
      std::lock_guard lock(m_);
      workers_.emplace_back([this, fd] { serve(fd); });
    }
  }
  void serve(int fd) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, size_t(n));
    }
    Exchange ex{{}, {}, fd, request.substr(0, request.find("\r\n\r\n") + 2)};
    std::istringstream line(request.substr(0, request.find("\r\n")));
    line >> ex.method >> ex.path;
    {
      std::lock_guard lock(m_);
      paths_.push_back(ex.path);
    }
    if (!ex.method.empty()) handler_(ex);
    ::shutdown(fd, SHUT_WR);
    // Drain until the client closes, so it reads everything before the socket goes away.
    while (::recv(fd, buf, sizeof buf, 0) > 0) {}
    ::close(fd);
  }

  Handler handler_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread accept_thread_;
  std::mutex m_;
  std::vector<std::thread> workers_;
  std::vector<std::string> paths_;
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
