// Each stream becomes the write end of a pipe that children inherit; one thread reads both
// pipes. A third pipe tells the thread to drain and stop, because the web view's processes
// may keep the write ends open after this process is done with them.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/output_capture.hpp"

namespace tarnwick::platform {

namespace {

constexpr std::array<int, 2> kStreamFds = {STDOUT_FILENO, STDERR_FILENO};

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty() && fd >= 0) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the original destination is gone; the log still gets the text
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class PosixOutputCapture final : public OutputCapture {
 public:
  explicit PosixOutputCapture(OutputSink sink) : sink_(std::move(sink)) {}

  bool start(std::string* error) {
    if (::pipe2(stop_.data(), O_CLOEXEC) != 0) return fail(error, "pipe");
    std::fflush(stdout);
    std::fflush(stderr);
    for (std::size_t i = 0; i < kStreamFds.size(); ++i) {
      std::array<int, 2> p{-1, -1};
      if (::pipe2(p.data(), O_CLOEXEC) != 0) return fail(error, "pipe");
      original_[i] = ::fcntl(kStreamFds[i], F_DUPFD_CLOEXEC, 3);  // -1 when the stream was closed
      // dup2 drops close-on-exec on the copy: the web view's processes write here too.
      if (::dup2(p[1], kStreamFds[i]) < 0) {
        ::close(p[0]);
        ::close(p[1]);
        return fail(error, "dup2");
      }
      ::close(p[1]);
      read_[i] = p[0];
    }
    // A pipe would make stdout fully buffered, holding lines back until exit.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    reader_ = std::thread([this] { read_loop(); });
    return true;
  }

  ~PosixOutputCapture() override {
    std::fflush(stdout);
    std::fflush(stderr);
    for (std::size_t i = 0; i < kStreamFds.size(); ++i) {
      if (original_[i] >= 0) {
        ::dup2(original_[i], kStreamFds[i]);
      } else if (read_[i] >= 0) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        ::dup2(null, kStreamFds[i]);
        ::close(null);
      }
    }
    if (reader_.joinable()) {
      const char stop = 1;
      (void)!::write(stop_[1], &stop, 1);
      reader_.join();
    }
    for (int fd : {read_[0], read_[1], original_[0], original_[1], stop_[0], stop_[1]})
      if (fd >= 0) ::close(fd);
  }

  void forward(OutputStream stream, std::string_view bytes) override {
    write_all(original_[static_cast<int>(stream)], bytes);
  }

 private:
  bool fail(std::string* error, const char* step) {
    if (error) *error = std::string(step) + ": " + std::strerror(errno);
    return false;
  }

  // Reads what is waiting on stream `i`; false at its end.
  bool read_once(std::size_t i) {
    char buffer[65536];
    const ssize_t n = ::read(read_[i], buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    if (n <= 0) return false;
    sink_(static_cast<OutputStream>(i), std::string_view(buffer, static_cast<std::size_t>(n)));
    return true;
  }

  void read_loop() {
    std::array<bool, 2> open{true, true};
    while (open[0] || open[1]) {
      std::array<pollfd, 3> fds{};
      for (std::size_t i = 0; i < 2; ++i) fds[i] = {open[i] ? read_[i] : -1, POLLIN, 0};
      fds[2] = {stop_[0], POLLIN, 0};
      if (::poll(fds.data(), fds.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      for (std::size_t i = 0; i < 2; ++i)
        if (open[i] && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) open[i] = read_once(i);
      if (fds[2].revents) break;
    }
    // Stopping: take what is already in the pipes without waiting for writers that stay.
    for (std::size_t i = 0; i < 2; ++i) {
      if (!open[i]) continue;
      ::fcntl(read_[i], F_SETFL, ::fcntl(read_[i], F_GETFL) | O_NONBLOCK);
      char buffer[65536];
      ssize_t n;
      while ((n = ::read(read_[i], buffer, sizeof buffer)) > 0)
        sink_(static_cast<OutputStream>(i), std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }

  OutputSink sink_;
  std::array<int, 2> original_{-1, -1};
  std::array<int, 2> read_{-1, -1};
  std::array<int, 2> stop_{-1, -1};
  std::thread reader_;
};

}  // namespace

std::unique_ptr<OutputCapture> capture_output(OutputSink sink, std::string* error) {
  auto capture = std::make_unique<PosixOutputCapture>(std::move(sink));
  if (!capture->start(error)) return nullptr;
  return capture;
}

}  // namespace tarnwick::platform
