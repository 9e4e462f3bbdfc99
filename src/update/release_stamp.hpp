#pragma once
// What a release's signature says about it. Packaging writes the minisign trusted comment as
//   timestamp:<unix seconds>\tfile:<package file name>\tversion:<version>
// (minisign's own form with the version added). The comment is covered by the global
// signature, so unlike the feed's unsigned "version" nobody can change it: a package replayed
// under a newer announcement still names the version it was built as.

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace tarnwick::update {

struct ReleaseStamp {
  std::optional<std::string> version;
  std::optional<std::string> file;
  std::optional<std::string> timestamp;
};

// Reads the tab-separated "name:value" fields; fields it does not know are left out.
ReleaseStamp read_release_stamp(std::string_view trusted_comment);

// The comment packaging signs for `file` at version `version`.
std::string release_stamp_text(std::string_view version, std::string_view file,
                               long long timestamp);

struct StampRules {
  std::string feed_version;     // what the feed announced
  std::string running_version;  // what runs now
  // Release builds: a signature without a version is refused (our packaging always writes one).
  bool require_version = true;
};

// Refuses a signed version other than the announced one, or one not newer than the running one.
Status check_release_stamp(const ReleaseStamp& stamp, const StampRules& rules);

}  // namespace tarnwick::update
