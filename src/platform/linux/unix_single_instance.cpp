// Single instance on Linux: the first start holds an flock on "<key>.lock" and listens on
// "<key>.sock", both in the user's runtime folder. The lock, not the socket, decides who
// is first: it vanishes with the process however it ends, so a stale socket file never
// blocks a start (and tells that the one before died).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/result.hpp"
#include "platform/single_instance.hpp"
#include "platform/user_folders.hpp"

namespace tarnwick::platform {

namespace {

constexpr int kHandoverSeconds = static_cast<int>(kHandoverTimeout.count());

std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

// A folder only this user can enter: the runtime folder, or else a private one in /tmp
// that must really be ours (not a link, not shared) before we trust a socket in it.
Result<std::string> runtime_folder() {
  const auto xdg = user_folder(UserFolder::Runtime, system_environment());
  struct stat st {};
  if (xdg && ::stat(xdg->c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
      (st.st_mode & 077) == 0) {
    return Result<std::string>::ok(*xdg);
  }
  const auto tmp = system_environment().get("TMPDIR");
  std::string base = tmp && tmp->starts_with('/') ? *tmp : "/tmp";
  std::string dir = base + "/tarnwick-runtime-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return Result<std::string>::fail(errno_text("cannot create " + dir));
  }
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 077) != 0) {
    return Result<std::string>::fail(dir + " is not a private folder of this user");
  }
  return Result<std::string>::ok(dir);
}

bool fill_address(sockaddr_un& addr, const std::string& path) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool write_all(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<std::string> read_all(int fd) {
  std::string data;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return data;
    data.append(buffer, static_cast<std::size_t>(n));
    if (data.size() > kMaxHandoverBytes) return std::nullopt;
  }
}

void set_timeout(int fd, int seconds) {
  timeval tv{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

class UnixLock final : public SingleInstanceLock {
 public:
  UnixLock(int lock_fd, int listen_fd, std::string socket_path,
           std::function<void(Handover)> handler)
      : lock_fd_(lock_fd),
        listen_fd_(listen_fd),
        socket_path_(std::move(socket_path)),
        handler_(std::move(handler)) {
    thread_ = std::thread([this] { serve(); });
  }
  ~UnixLock() override {
    // Wakes accept(), and a hand-over being read: letting go never waits for a start.
    ::shutdown(listen_fd_, SHUT_RDWR);
    {
      std::lock_guard lock(conn_mutex_);
      stopping_ = true;
      if (conn_ >= 0) ::shutdown(conn_, SHUT_RDWR);
    }
    thread_.join();
    ::close(listen_fd_);
    ::unlink(socket_path_.c_str());
    ::close(lock_fd_);
  }

 private:
  void serve() {
    for (;;) {
      int conn = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;
      }
      {
        std::lock_guard lock(conn_mutex_);
        if (stopping_) {
          ::close(conn);
          return;
        }
        conn_ = conn;
      }
      handle(conn);
      std::lock_guard lock(conn_mutex_);
      conn_ = -1;
      ::close(conn);
    }
  }

  void handle(int conn) {
    // Only this user's own processes may hand over a command line.
    ucred peer{};
    socklen_t len = sizeof peer;
    if (::getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid())
      return;
    set_timeout(conn, kHandoverSeconds);
    auto data = read_all(conn);
    if (!data) return;
    auto handover = parse_handover_message(*data);
    if (!handover) return;
    write_all(conn, "1");
    if (handler_) handler_(std::move(*handover));
  }

  int lock_fd_;
  int listen_fd_;
  std::string socket_path_;
  std::function<void(Handover)> handler_;
  std::mutex conn_mutex_;
  int conn_ = -1;  // the hand-over being read
  bool stopping_ = false;
  std::thread thread_;
};

// One attempt to reach the holder. Nothing when nobody listens yet (or any more).
std::optional<SingleInstanceResult> hand_over(const sockaddr_un& addr, const std::string& text) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return SingleInstanceResult::failed(errno_text("cannot create a socket"));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    int err = errno;
    ::close(fd);
    if (err == ENOENT || err == ECONNREFUSED) return std::nullopt;
    errno = err;
    return SingleInstanceResult::failed(errno_text("cannot reach the running launcher"));
  }
  set_timeout(fd, kHandoverSeconds);
  bool sent = write_all(fd, text) && ::shutdown(fd, SHUT_WR) == 0;
  char ack = 0;
  bool acknowledged = sent && ::recv(fd, &ack, 1, 0) == 1 && ack == '1';
  ::close(fd);
  if (!acknowledged)
    return SingleInstanceResult::unanswered("the running launcher did not take the command line");
  return SingleInstanceResult::handed_over();
}

}  // namespace

SingleInstanceResult acquire_single_instance(const std::string& key, const Handover& mine,
                                             std::function<void(Handover)> on_second_start) {
  auto dir = runtime_folder();
  if (!dir) return SingleInstanceResult::failed(dir.error());
  std::string lock_path = *dir + "/" + key + ".lock";
  std::string socket_path = *dir + "/" + key + ".sock";

  sockaddr_un addr{};
  if (!fill_address(addr, socket_path))
    return SingleInstanceResult::failed("socket path too long: " + socket_path);
  const std::string text = handover_message(mine);

  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return SingleInstanceResult::failed(errno_text("cannot open " + lock_path));
  // The holder takes the lock a moment before it listens, and lets go a moment after it
  // stopped listening: until one of the two answers, ask both again.
  for (int attempt = 0;; ++attempt) {
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK) {
      std::string why = errno_text("cannot lock " + lock_path);
      ::close(lock_fd);
      return SingleInstanceResult::failed(why);
    }
    if (auto handed = hand_over(addr, text)) {
      ::close(lock_fd);
      return std::move(*handed);
    }
    if (attempt == kHandoverSeconds * 100) {
      ::close(lock_fd);
      return SingleInstanceResult::unanswered("the running launcher does not listen");
    }
    timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }

  // A socket file without a lock was left by an instance that died.
  struct stat left {};
  const bool took_over = ::lstat(socket_path.c_str(), &left) == 0;
  ::unlink(socket_path.c_str());
  int listen_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listen_fd < 0 || ::bind(listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listen_fd, 16) != 0) {
    std::string why = errno_text("cannot listen on " + socket_path);
    if (listen_fd >= 0) ::close(listen_fd);
    ::close(lock_fd);
    return SingleInstanceResult::failed(why);
  }
  return SingleInstanceResult::primary(
      std::make_unique<UnixLock>(lock_fd, listen_fd, socket_path, std::move(on_second_start)),
      took_over);
}

}  // namespace tarnwick::platform
