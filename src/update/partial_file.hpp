#pragma once
// The file a download is written to until its signature holds. An unfinished download
// leaves nothing behind: dropping the file removes it, and on Windows it is marked for
// deletion from its creation until it is kept, so even a process that is killed or leaves
// through _Exit mid-transfer leaves no partial file.

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/result.hpp"

namespace tarnwick::update {

class PartialFile {
 public:
  virtual ~PartialFile() = default;
  virtual Status write(std::string_view chunk) = 0;
  // All bytes written and verified: the file becomes `destination`, replacing what was there.
  virtual Status keep_as(const std::filesystem::path& destination) = 0;
};

// A new file with a random name beside `destination`.
Result<std::unique_ptr<PartialFile>> create_partial_file(const std::filesystem::path& destination);

// A random name beside `destination`.
std::filesystem::path partial_path(const std::filesystem::path& destination);

}  // namespace tarnwick::update
