#pragma once
// HTTP/1.1 on 127.0.0.1 with a port of the system's choosing, one thread per connection. Each
// answer is written by the test itself, head included, so it can shape, cut, stall or overfill
// the transfer.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tarnwick::testing {

// Writes all of `bytes` on the socket; false once the peer is gone.
bool send_all(int fd, std::string_view bytes);

// A response head ending with its blank line; no Content-Length when `length` is empty.
std::string response_head(int status, std::string_view type, std::optional<uint64_t> length);

// One request and the connection its answer goes on.
struct Exchange {
  std::string method, path;
  int fd = -1;
  std::string head;  // the request line and headers, as sent

  // The value of request header `name` (case as sent), or empty.
  std::string header(std::string_view name) const;
  bool send(std::string_view bytes) const { return send_all(fd, bytes); }
  // A whole answer of `body` with its length, closing the connection after it.
  void respond(int status, std::string_view body, std::string_view type = "application/json") const;
};

class LoopbackServer {
 public:
  using Handler = std::function<void(const Exchange&)>;

  // `fallback` answers the requests no route takes; without it they get 404.
  explicit LoopbackServer(Handler fallback = nullptr);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Answers requests for exactly `path` (query included) from now on.
  void route(const std::string& path, Handler handler);

  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return base() + path; }
  // The paths asked for so far, in order.
  std::vector<std::string> paths();
  // True once the server is being torn down: a handler that stalls on purpose ends then.
  bool stopping() const { return stopping_; }

 private:
  void accept_loop();
  void serve(int fd);

  Handler fallback_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread accept_thread_;
  std::mutex mutex_;
  std::map<std::string, Handler> routes_;
  std::vector<std::thread> workers_;
  std::vector<std::string> paths_;
};

}  // namespace tarnwick::testing
