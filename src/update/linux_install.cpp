#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "update/install.hpp"

namespace tarnwick::update {
namespace {

std::string errno_text() { return std::strerror(errno); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= size_t(w);
  }
  return true;
}

enum class Kind { Executable, Tar, Unknown };

Kind package_kind(const std::filesystem::path& package) {
  std::ifstream in(package, std::ios::binary);
  std::array<char, 512> head{};
  in.read(head.data(), head.size());
  auto n = size_t(in.gcount());
  if (n >= 4 && std::memcmp(head.data(),
                            "\x7f"
                            "ELF",
                            4) == 0)
    return Kind::Executable;
  if (n >= 2 && head[0] == '#' && head[1] == '!') return Kind::Executable;
  if (n >= 2 && uint8_t(head[0]) == 0x1f && uint8_t(head[1]) == 0x8b) return Kind::Tar;
  if (n >= 262 && std::memcmp(head.data() + 257, "ustar", 5) == 0) return Kind::Tar;
  return Kind::Unknown;
}

std::optional<uint64_t> octal(const char* field, size_t len) {
  uint64_t v = 0;
  size_t i = 0;
  while (i < len && (field[i] == ' ' || field[i] == '\0')) ++i;
  if (i == len) return std::nullopt;
  for (; i < len && field[i] >= '0' && field[i] <= '7'; ++i) v = v * 8 + uint64_t(field[i] - '0');
  return v;
}

std::string field_text(const char* field, size_t len) {
  return std::string(field, strnlen(field, len));
}

// Copies the member named `wanted` (by file name, in any folder of the archive) to `to`.
Status extract_member(const std::filesystem::path& archive, const std::string& wanted, int to) {
  gzFile gz = gzopen(archive.c_str(), "rb");  // reads plain tar files as they are
  if (!gz) return Status::fail("the update archive could not be opened");
  struct Closer {
    gzFile g;
    ~Closer() { gzclose(g); }
  } closer{gz};
  std::array<char, 512> block{};
  std::string long_name;
  auto read_block = [&] { return gzread(gz, block.data(), block.size()) == int(block.size()); };
  while (read_block()) {
    if (block[0] == '\0') break;  // end-of-archive marker
    auto size = octal(block.data() + 124, 12);
    if (!size) return Status::fail("the update archive is damaged");
    char type = block[156];
    bool named_before = !long_name.empty();
    std::string name = named_before ? long_name : field_text(block.data(), 100);
    long_name.clear();
    if (!named_before && std::memcmp(block.data() + 257, "ustar", 5) == 0 && block[345] != '\0')
      name = field_text(block.data() + 345, 155) + "/" + name;
    uint64_t padded = (*size + 511) / 512 * 512;
    if (type == 'L') {  // GNU long name: the next member's name is this member's data
      std::string text;
      for (uint64_t left = padded; left > 0; left -= 512) {
        if (!read_block()) return Status::fail("the update archive is damaged");
        text.append(block.data(), 512);
      }
      long_name = field_text(text.data(), size_t(std::min<uint64_t>(*size, text.size())));
      continue;
    }
    bool regular = type == '0' || type == '\0';
    if (regular && std::filesystem::path(name).filename() == wanted) {
      uint64_t left = *size;
      while (left > 0) {
        if (!read_block()) return Status::fail("the update archive is truncated");
        size_t n = size_t(std::min<uint64_t>(left, 512));
        if (!write_all(to, block.data(), n))
          return Status::fail("the new executable could not be written: " + errno_text());
        left -= n;
      }
      return ok_status();
    }
    for (uint64_t left = padded; left > 0; left -= 512)
      if (!read_block()) return Status::fail("the update archive is damaged");
  }
  return Status::fail("the update archive holds no file named " + wanted);
}

Status copy_file_to(const std::filesystem::path& from, int to) {
  Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return Status::fail("the update package could not be opened: " + errno_text());
  std::array<char, 65536> buffer;
  while (true) {
    ssize_t r = ::read(in.get(), buffer.data(), buffer.size());
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return Status::fail("the update package could not be read: " + errno_text());
    if (r == 0) return ok_status();
    if (!write_all(to, buffer.data(), size_t(r)))
      return Status::fail("the new executable could not be written: " + errno_text());
  }
}

}  // namespace

Status install_executable(const std::filesystem::path& package,
                          const std::filesystem::path& executable) {
  struct stat current {};
  if (::stat(executable.c_str(), &current) != 0)
    return Status::fail("the running executable " + executable.string() +
                        " could not be found: " + errno_text());
  Kind kind = package_kind(package);
  if (kind == Kind::Unknown)
    return Status::fail("the update package is neither an executable nor a tar archive");

  // Written beside the target so the final rename stays on one file system and is atomic.
  std::string temp =
      (executable.parent_path() / ("." + executable.filename().string() + ".update-XXXXXX"))
          .string();
  Fd out(::mkostemp(temp.data(), O_CLOEXEC));
  if (out.get() < 0)
    return Status::fail("the folder " + executable.parent_path().string() +
                        " does not accept the new executable: " + errno_text());
  auto abandon = [&](Status why) {
    ::unlink(temp.c_str());
    return why;
  };
  Status filled = kind == Kind::Executable
                      ? copy_file_to(package, out.get())
                      : extract_member(package, executable.filename().string(), out.get());
  if (!filled) return abandon(filled);
  if (::fchmod(out.get(), (current.st_mode & 07777) | S_IRUSR | S_IXUSR) != 0)
    return abandon(
        Status::fail("the new executable could not be made executable: " + errno_text()));
  if (::fsync(out.get()) != 0)
    return abandon(Status::fail("the new executable could not be saved: " + errno_text()));
  if (::close(out.release()) != 0)
    return abandon(Status::fail("the new executable could not be saved: " + errno_text()));
  if (::rename(temp.c_str(), executable.c_str()) != 0)
    return abandon(Status::fail("the running executable could not be replaced: " + errno_text()));
  Fd dir(::open(executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0)
    ::fsync(dir.get());  // the rename itself is done; this only makes it durable sooner
  return ok_status();
}

Status start_installer(const std::filesystem::path&, const std::vector<std::string>&) {
  return Status::fail("installers are only run on Windows");
}

std::filesystem::path running_executable() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : path;
}

Status restart_into(const std::filesystem::path& executable) {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string arg; std::getline(cmdline, arg, '\0');) args.push_back(arg);
  if (args.empty()) args.push_back(executable.string());
  std::string program = executable.string();
  std::vector<char*> argv{program.data()};
  for (size_t i = 1; i < args.size(); ++i) argv.push_back(args[i].data());
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  return Status::fail("the launcher could not restart: " + errno_text());
}

}  // namespace tarnwick::update

#endif
