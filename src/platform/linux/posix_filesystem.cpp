/*
 * Implements existence checks, whole-file reads, directory listing and create-only writes over
 * POSIX calls and streams. Failures come back as false, nullopt or an empty list, without a
 * reason. The single object that system_filesystem hands out holds no state, so results depend
 * only on the disk.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/filesystem.hpp"

namespace tarnwick::platform {
namespace {

// write() may take only part of the buffer: if 4096 of 10000 bytes go out, the next round starts
// at offset 4096 with 5904 left.
bool write_all(int fd, const std::string& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

class PosixFilesystem final : public Filesystem {
 public:
  bool exists(const std::string& path) const override {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
  }

  std::optional<std::string> read_file(const std::string& path) const override {
    // Streams, not sizes: /proc files report a size of zero.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
  }

  std::vector<std::string> list_directory(const std::string& path) const override {
    std::vector<std::string> names;
    DIR* dir = ::opendir(path.c_str());
    // A folder that cannot be opened gives the same empty list as one with no entries.
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
  }

  bool create_new_file(const std::string& path, const std::string& content) const override {
    const std::filesystem::path target(path);
    std::error_code ec;
    // The error code is not checked: if the folder is still missing, the open below fails and the
    // call returns false.
    std::filesystem::create_directories(target.parent_path(), ec);
    // Written beside the target, then linked into place: link() refuses an existing
    // target, so a file is never replaced, and never seen half written.
    std::random_device random;
    const std::string temp = path + ".tmp-" + std::to_string(random());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data is flushed to disk before the target name appears.
    const bool written = write_all(fd, content) && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && ::link(temp.c_str(), path.c_str()) == 0;
    ::unlink(temp.c_str());
    return linked;
  }
};

}  // namespace

const Filesystem& system_filesystem() {
  static const PosixFilesystem fs;
  return fs;
}

}  // namespace tarnwick::platform
