/*
 * Replaces the running executable on Linux. install_executable recognises the package by its first
 * bytes, loads the new program into memory, either the whole file or one member of a tar archive,
 * and hands it to an atomic write. Since reading and unpacking finish before that write begins, a
 * damaged package fails without touching the installed file. Helpers report errors as failed
 * results that are passed up to the caller.
 */
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/atomic_file.hpp"
#include "update/install.hpp"

namespace tarnwick::update {
namespace {

using Bytes = Result<std::string>;

std::string errno_text() { return std::strerror(errno); }

enum class Kind { Executable, Tar, Unknown };

// Goes by content, not by file name. Each test first checks that enough bytes were read; a missing
// or empty file gives n = 0 and ends as Unknown. Gzip data counts as Tar, and extract_member finds
// out whether a tar is inside.
Kind package_kind(const std::filesystem::path& package) {
  std::ifstream in(package, std::ios::binary);
  std::array<char, 512> head{};
  in.read(head.data(), head.size());
  auto n = size_t(in.gcount());
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x7f
  // escape.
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

// Tar stores numbers as octal text: "00000001750" is 1000. Leading blanks and NULs are skipped,
// and a field with nothing else gives nullopt.
std::optional<uint64_t> octal(const char* field, size_t len) {
  uint64_t v = 0;
  size_t i = 0;
  while (i < len && (field[i] == ' ' || field[i] == '\0')) ++i;
  if (i == len) return std::nullopt;
  for (; i < len && field[i] >= '0' && field[i] <= '7'; ++i) v = v * 8 + uint64_t(field[i] - '0');
  return v;
}

// A tar field that fills its whole width has no closing NUL, so the length must be bounded.
std::string field_text(const char* field, size_t len) {
  return std::string(field, strnlen(field, len));
}

// Copies the member named `wanted` (by file name, in any folder of the archive) to `to`.
Bytes extract_member(const std::filesystem::path& archive, const std::string& wanted) {
  gzFile gz = gzopen(archive.c_str(), "rb");  // reads plain tar files as they are
  if (!gz) return Bytes::fail("the update archive could not be opened");
  struct Closer {
    gzFile g;
    ~Closer() { gzclose(g); }
  } closer{gz};
  std::array<char, 512> block{};
  std::string long_name;
  // True only for a full 512-byte block, so a cut-off file ends the loop or fails the member being
  // read.
  auto read_block = [&] { return gzread(gz, block.data(), block.size()) == int(block.size()); };
  while (read_block()) {
    if (block[0] == '\0') break;  // end-of-archive marker
    auto size = octal(block.data() + 124, 12);
    if (!size) return Bytes::fail("the update archive is damaged");
    char type = block[156];
    bool named_before = !long_name.empty();
    std::string name = named_before ? long_name : field_text(block.data(), 100);
    // A long name applies to one member only, the one right after it.
    long_name.clear();
    if (!named_before && std::memcmp(block.data() + 257, "ustar", 5) == 0 && block[345] != '\0')
      name = field_text(block.data() + 345, 155) + "/" + name;
    // Member data is padded to whole blocks: a size of 1000 takes up 1024 bytes.
    uint64_t padded = (*size + 511) / 512 * 512;
    if (type == 'L') {  // GNU long name: the next member's name is this member's data
      std::string text;
      for (uint64_t left = padded; left > 0; left -= 512) {
        if (!read_block()) return Bytes::fail("the update archive is damaged");
        text.append(block.data(), 512);
      }
      long_name = field_text(text.data(), size_t(std::min<uint64_t>(*size, text.size())));
      continue;
    }
    // Older tar formats mark a regular file with a NUL type instead of '0'.
    bool regular = type == '0' || type == '\0';
    if (regular && std::filesystem::path(name).filename() == wanted) {
      std::string content;
      // Counts down the real size, so the padding stays out of the result: 1000 bytes are taken as
      // 512 and then 488.
      for (uint64_t left = *size; left > 0;) {
        if (!read_block()) return Bytes::fail("the update archive is truncated");
        size_t n = size_t(std::min<uint64_t>(left, 512));
        content.append(block.data(), n);
        left -= n;
      }
      return Bytes::ok(std::move(content));
    }
    for (uint64_t left = padded; left > 0; left -= 512)
      if (!read_block()) return Bytes::fail("the update archive is damaged");
  }
  return Bytes::fail("the update archive holds no file named " + wanted);
}

Bytes read_package(const std::filesystem::path& package) {
  std::ifstream in(package, std::ios::binary);
  std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad() || !in.is_open())
    return Bytes::fail("the update package could not be read: " + errno_text());
  return Bytes::ok(std::move(content));
}

}  // namespace

Status install_executable(const std::filesystem::path& package,
                          const std::filesystem::path& executable) {
  // The old file must exist, because its mode is carried over. Masking with 07777 drops the file
  // type, and owner read and execute are added: 0750 stays as it is, 0640 becomes 0740.
  struct stat current {};
  if (::stat(executable.c_str(), &current) != 0)
    return Status::fail("the running executable " + executable.string() +
                        " could not be found: " + errno_text());
  Kind kind = package_kind(package);
  if (kind == Kind::Unknown)
    return Status::fail("the update package is neither an executable nor a tar archive");

  auto content = kind == Kind::Executable ? read_package(package)
                                          : extract_member(package, executable.filename().string());
  if (!content) return Status::fail(content.error());
  // Written beside the target and renamed over it, so the replacement is atomic.
  return platform::write_file_atomically(
      executable, *content,
      {.label = "executable", .posix_mode = (current.st_mode & 07777) | S_IRUSR | S_IXUSR});
}

Status start_installer(const std::filesystem::path&, const std::vector<std::string>&) {
  return Status::fail("installers are only run on Windows");
}

}  // namespace tarnwick::update

#endif
