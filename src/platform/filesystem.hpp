#pragma once
// The few file-system effects the host's own logic needs, behind an interface so the
// rules around them run against a fake in tests and against either platform for real.
// Paths are UTF-8 texts in the platform's own spelling.

#include <optional>
#include <string>
#include <vector>

namespace tarnwick::platform {

class Filesystem {
 public:
  virtual ~Filesystem() = default;

  // True when the system reports metadata for the path, links followed. Every error
  // (missing drive, access denied, invalid path) counts as absent.
  virtual bool exists(const std::string& path) const = 0;

  // The whole file as bytes, or nothing when it cannot be read.
  virtual std::optional<std::string> read_file(const std::string& path) const = 0;

  // Names of the entries of a folder (without "." and ".."); empty when unreadable.
  virtual std::vector<std::string> list_directory(const std::string& path) const = 0;

  // Creates the file with the given content, and its missing parent folders, only when
  // nothing exists at the path yet. True when this call created it.
  virtual bool create_new_file(const std::string& path, const std::string& content) const = 0;
};

// The running platform's file system.
const Filesystem& system_filesystem();

}  // namespace tarnwick::platform
