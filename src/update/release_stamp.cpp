/*
 * Turns the text of a release's signed comment into a stamp, builds that same text, and decides
 * whether a stamp permits an install. read_release_stamp accepts what release_stamp_text writes,
 * and check_release_stamp then compares the version it found with the announced and the running
 * one.
 */
#include "update/release_stamp.hpp"

#include "update/semver.hpp"

namespace tarnwick::update {

ReleaseStamp read_release_stamp(std::string_view trusted_comment) {
  ReleaseStamp stamp;
  while (!trusted_comment.empty()) {
    const size_t tab = trusted_comment.find('\t');
    const std::string_view field = trusted_comment.substr(0, tab);
    // Without a further tab the whole rest is dropped, which ends the loop; otherwise the tab goes
    // with the field.
    trusted_comment.remove_prefix(tab == std::string_view::npos ? trusted_comment.size() : tab + 1);
    const size_t colon = field.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = field.substr(0, colon);
    // Split at the first colon only, so a value may hold colons itself. A repeated name overwrites
    // the earlier value.
    std::string value(field.substr(colon + 1));
    if (name == "version") stamp.version = std::move(value);
    else if (name == "file") stamp.file = std::move(value);
    else if (name == "timestamp") stamp.timestamp = std::move(value);
  }
  return stamp;
}

std::string release_stamp_text(std::string_view version, std::string_view file,
                               long long timestamp) {
  return "timestamp:" + std::to_string(timestamp) + "\tfile:" + std::string(file) +
         "\tversion:" + std::string(version);
}

Status check_release_stamp(const ReleaseStamp& stamp, const StampRules& rules) {
  if (!stamp.version) {
    // With require_version off, a stamp without a version passes here and neither comparison below
    // is made.
    if (rules.require_version)
      return Status::fail(
          "the update signature names no version, so it cannot be told apart "
          "from an older release; nothing was installed");
    return ok_status();
  }
  auto signed_version = SemVer::parse(*stamp.version);
  auto announced = SemVer::parse(rules.feed_version);
  if (!signed_version || !announced || compare(*signed_version, *announced) != 0)
    return Status::fail("the update signature is for version " + *stamp.version + ", not the " +
                        rules.feed_version +
                        " the feed announced: an older signed package was offered again; "
                        "nothing was installed");
  auto running = SemVer::parse(rules.running_version);
  // Equality is refused too: signed 1.0.52 over running 1.0.52 compares as 0. A running version
  // that does not parse also refuses.
  if (!running || compare(*signed_version, *running) <= 0)
    return Status::fail("the update signature is for version " + *stamp.version +
                        ", which is not newer than the running " + rules.running_version +
                        "; nothing was installed");
  return ok_status();
}

}  // namespace tarnwick::update
