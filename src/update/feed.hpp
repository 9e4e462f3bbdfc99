#pragma once
// The update feed: its address and the reading of its answers.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/result.hpp"

namespace tarnwick::update {

struct Release {
  std::string current_version;
  std::string version;
  std::string notes;                    // empty when the feed gives none
  std::optional<std::string> pub_date;  // as the feed wrote it
  std::string url;
  std::string signature;  // Base64 of the minisign signature file
  nlohmann::json raw;     // the whole release object
};

// Fills "{{target}}", "{{arch}}" and "{{current_version}}" of the address template.
std::string feed_url(std::string_view url_template, std::string_view target, std::string_view arch,
                     std::string_view current_version);

// 204, or a release not newer than the running version: no update (nullopt).
// Any other status, or a body that is not a usable release: the check fails.
Result<std::optional<Release>> read_feed(long status, std::string_view body,
                                         std::string_view target, std::string_view arch,
                                         std::string_view current_version);

}  // namespace tarnwick::update
