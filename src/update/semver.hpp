#pragma once
// Semantic versions as the update feed writes them ("1.0.52", "v1.1.0-beta.2").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::update {

struct SemVer {
  unsigned long long major = 0, minor = 0, patch = 0;
  std::vector<std::string> prerelease;  // dot-separated identifiers; empty for a release

  static std::optional<SemVer> parse(std::string_view text);
};

// <0, 0, >0 as a is lower than, equal to or greater than b (build metadata ignored).
int compare(const SemVer& a, const SemVer& b);

}  // namespace tarnwick::update
