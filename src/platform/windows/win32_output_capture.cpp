// A windowed program starts with no usable standard streams; each one is given the write
// end of a pipe, read by a thread of its own. The web view's processes print nothing here,
// so restoring the streams closes the last write end and the readers end on their own.
#include <fcntl.h>
#include <io.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/output_capture.hpp"

namespace tarnwick::platform {

namespace {

std::FILE* stream_file(std::size_t i) { return i == 0 ? stdout : stderr; }

class Win32OutputCapture final : public OutputCapture {
 public:
  explicit Win32OutputCapture(OutputSink sink) : sink_(std::move(sink)) {}

  bool start(std::string* error) {
    for (std::size_t i = 0; i < 2; ++i) {
      std::FILE* file = stream_file(i);
      std::fflush(file);
      // Without a console the stream has no descriptor yet: give it one to take over.
      if (_fileno(file) < 0 && !std::freopen("NUL", "wb", file)) return fail(error, "freopen");
      fd_[i] = _fileno(file);
      original_[i] = _dup(fd_[i]);
      std::array<int, 2> p{-1, -1};
      if (_pipe(p.data(), 65536, _O_BINARY | _O_NOINHERIT) != 0) return fail(error, "pipe");
      if (_dup2(p[1], fd_[i]) != 0) {
        _close(p[0]);
        _close(p[1]);
        return fail(error, "dup2");
      }
      _close(p[1]);
      read_[i] = p[0];
      std::setvbuf(file, nullptr, _IONBF, 0);  // each write reaches the log at once
      readers_[i] = std::thread([this, i] { read_loop(i); });
    }
    return true;
  }

  ~Win32OutputCapture() override {
    for (std::size_t i = 0; i < 2; ++i) {
      if (read_[i] < 0) continue;
      std::fflush(stream_file(i));
      if (original_[i] >= 0) {
        _dup2(original_[i], fd_[i]);
      } else {
        const int null = _open("NUL", _O_WRONLY | _O_BINARY);
        _dup2(null, fd_[i]);
        _close(null);
      }
      if (readers_[i].joinable()) readers_[i].join();
      _close(read_[i]);
      if (original_[i] >= 0) _close(original_[i]);
    }
  }

  void forward(OutputStream stream, std::string_view bytes) override {
    const int fd = original_[static_cast<int>(stream)];
    while (!bytes.empty() && fd >= 0) {
      const int n = _write(fd, bytes.data(), static_cast<unsigned>(bytes.size()));
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  bool fail(std::string* error, const char* step) {
    if (error) *error = std::string(step) + ": " + std::strerror(errno);
    return false;
  }

  void read_loop(std::size_t i) {
    char buffer[65536];
    int n;
    while ((n = _read(read_[i], buffer, sizeof buffer)) > 0)
      sink_(static_cast<OutputStream>(i), std::string_view(buffer, static_cast<std::size_t>(n)));
  }

  OutputSink sink_;
  std::array<int, 2> fd_{-1, -1};
  std::array<int, 2> original_{-1, -1};
  std::array<int, 2> read_{-1, -1};
  std::array<std::thread, 2> readers_;
};

}  // namespace

std::unique_ptr<OutputCapture> capture_output(OutputSink sink, std::string* error) {
  auto capture = std::make_unique<Win32OutputCapture>(std::move(sink));
  if (!capture->start(error)) return nullptr;
  return capture;
}

}  // namespace tarnwick::platform
