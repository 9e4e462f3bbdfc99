/*
 * Names a download's temporary file with a random suffix in the destination's own folder, where a
 * rename can replace the destination.
 */
#include "update/partial_file.hpp"

#include <random>
#include <string>

namespace tarnwick::update {

std::filesystem::path partial_path(const std::filesystem::path& destination) {
  std::random_device rd;
  std::string suffix = ".partial-" + std::to_string(rd()) + std::to_string(rd());
  return destination.parent_path() / (destination.filename().string() + suffix);
}

}  // namespace tarnwick::update
