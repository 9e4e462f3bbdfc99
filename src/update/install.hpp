#pragma once
// Putting a verified package in place. Either the new version is fully installed or the
// running one is left exactly as it was.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace tarnwick::update {

// Linux: the package is the new executable, or a tar archive (optionally gzip-compressed)
// holding it under the executable's own file name. It replaces `executable` by one rename
// from a file written beside it, keeping the old file's permission bits.
Status install_executable(const std::filesystem::path& package,
                          const std::filesystem::path& executable);

// Windows: starts the installer with `arguments` (quiet mode), detached from this process.
Status start_installer(const std::filesystem::path& installer,
                       const std::vector<std::string>& arguments);

}  // namespace tarnwick::update
