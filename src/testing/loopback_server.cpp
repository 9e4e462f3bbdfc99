/*
 * Listens on a loopback port with one accept thread and gives each connection its own worker,
 * which reads a request head, picks a handler by exact path and lets it write the answer to the
 * socket. The mutex guards the routes, the recorded paths and the list of workers; the atomic stop
 * flag ends the accept loop and the draining of connections. A handler is copied out under the
 * mutex and runs after its release, so a stalling one does not hold up other connections.
 */
#include "testing/loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <stdexcept>

namespace tarnwick::testing {

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a write to a closed peer return an error; without it SIGPIPE would by
    // default end the whole test process.
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    // One call may take only part of the bytes: if 4 of 10 are taken, the next round sends the
    // other 6.
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

namespace {

std::string_view reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 404:
      return "Not Found";
    case 416:
      return "Range Not Satisfiable";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

}  // namespace

std::string response_head(int status, std::string_view type, std::optional<uint64_t> length) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason(status)) +
                     "\r\nContent-Type: " + std::string(type) + "\r\nConnection: close\r\n";
  // A length of 0 is still written; only an empty optional leaves the header out, and the client
  // then reads until the connection closes.
  if (length) head += "Content-Length: " + std::to_string(*length) + "\r\n";
  return head + "\r\n";
}

std::string Exchange::header(std::string_view name) const {
  // The leading line break ties the name to the start of a line, so "Range" does not match inside
  // "If-Range: x".
  const std::string key = "\r\n" + std::string(name) + ": ";
  const size_t at = head.find(key);
  if (at == std::string::npos) return {};
  const size_t from = at + key.size();
  return head.substr(from, head.find("\r\n", from) - from);
}

void Exchange::respond(int status, std::string_view body, std::string_view type) const {
  if (send(response_head(status, type, body.size()))) send(body);
}

LoopbackServer::LoopbackServer(Handler fallback) : fallback_(std::move(fallback)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed port asks the system for a free one, which getsockname reads back below.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd_, 64) != 0)
    throw std::runtime_error("the loopback server could not listen");
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started in the body, not the initializer list: the loop uses the mutex and the worker list,
  // which are declared after the thread and so built later.
  accept_thread_ = std::thread([this] { accept_loop(); });
}

LoopbackServer::~LoopbackServer() {
  // Set before the shutdown, so that the accept loop finds the flag when its accept fails and
  // returns instead of trying again.
  stopping_ = true;
  ::shutdown(listen_fd_, SHUT_RDWR);
  ::close(listen_fd_);
  // Joined before the workers are walked, since this thread is the one that adds to their list.
  accept_thread_.join();
  std::lock_guard lock(mutex_);
  for (auto& worker : workers_) worker.join();
}

void LoopbackServer::route(const std::string& path, Handler handler) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(handler);
}

std::vector<std::string> LoopbackServer::paths() {
  std::lock_guard lock(mutex_);
  return paths_;
}

void LoopbackServer::accept_loop() {
  while (!stopping_) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stopping_) return;
      continue;
    }
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, fd] { serve(fd); });
  }
}

void LoopbackServer::serve(int fd) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, size_t(n));
  }
  Exchange exchange;
  exchange.fd = fd;
  // The 2 keeps the line break after the last header, where Exchange::header finds the end of that
  // value.
  exchange.head = request.substr(0, request.find("\r\n\r\n") + 2);
  std::istringstream line(request.substr(0, request.find("\r\n")));
  line >> exchange.method >> exchange.path;
  Handler handler;
  {
    std::lock_guard lock(mutex_);
    paths_.push_back(exchange.path);
    if (const auto it = routes_.find(exchange.path); it != routes_.end()) handler = it->second;
    else handler = fallback_;
  }
  // A connection closed before it sent a request line gets no answer, though its empty path has
  // been recorded.
  if (!exchange.method.empty()) {
    if (handler) handler(exchange);
    else send_all(fd, response_head(404, "text/plain", 0));
  }
  // Half-closed, then drained until the client closes (or a few seconds pass, or the server
  // stops), so the client reads everything before the socket goes away.
  ::shutdown(fd, SHUT_WR);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!stopping_ && std::chrono::steady_clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    // Waiting in steps of 100 ms lets the loop look at the stop flag and the deadline even when
    // the client stays silent.
    if (::poll(&p, 1, 100) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0) break;
  }
  ::close(fd);
}

}  // namespace tarnwick::testing
