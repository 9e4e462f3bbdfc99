/*
 * Builds the feed address from a template and turns the feed's answer into a release to offer, "no
 * update" or an error. read_feed checks in a fixed order: HTTP status, JSON shape, version, then
 * the download fields. The version comparison comes before the download fields, so an old release
 * that lacks them counts as no update and not as a failure.
 */
#include "update/feed.hpp"

#include "update/semver.hpp"

namespace tarnwick::update {
namespace {

using Json = nlohmann::json;
using FeedResult = Result<std::optional<Release>>;

// The search resumes after the inserted text, so a replacement that contains `from` cannot loop.
// `from` must not be empty, as an empty string matches at every position.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A missing field, a null and a value of another type all give nullopt, so a numeric `version` is
// treated as not set.
std::optional<std::string> text_field(const Json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::string feed_url(std::string_view url_template, std::string_view target, std::string_view arch,
                     std::string_view current_version) {
  std::string url(url_template);
  replace_all(url, "{{target}}", target);
  replace_all(url, "{{arch}}", arch);
  replace_all(url, "{{current_version}}", current_version);
  return url;
}

FeedResult read_feed(long status, std::string_view body, std::string_view target,
                     std::string_view arch, std::string_view current_version) {
  if (status == 204) return FeedResult::ok(std::nullopt);
  if (status != 200)
    return FeedResult::fail("the update feed answered with HTTP status " + std::to_string(status));

  // With exceptions turned off, bad input yields a discarded value, which the next line tests.
  Json release = Json::parse(body, nullptr, false);
  if (release.is_discarded()) return FeedResult::fail("the update feed answer is not valid JSON");
  if (!release.is_object()) return FeedResult::fail("the update feed answer is not a JSON object");

  auto version_text = text_field(release, "version");
  if (!version_text) version_text = text_field(release, "name");
  if (!version_text)
    return FeedResult::fail("the `version` field was not set on the updater response");
  auto version = SemVer::parse(*version_text);
  if (!version)
    return FeedResult::fail("the updater response's version `" + *version_text +
                            "` is not a semantic version");
  auto current = SemVer::parse(current_version);
  if (!current)
    return FeedResult::fail("the running version `" + std::string(current_version) +
                            "` is not a semantic version");
  if (compare(*version, *current) <= 0) return FeedResult::ok(std::nullopt);

  // Points at the object holding `url` and `signature`. Once `platforms` is present, the top-level
  // pair is ignored, even if the platform's entry is incomplete.
  const Json* download = &release;
  if (auto platforms = release.find("platforms"); platforms != release.end()) {
    std::string key = std::string(target) + "-" + std::string(arch);
    // contains() must come before the subscript, because operator[] on a non-const object would
    // insert a null for a missing key.
    if (!platforms->is_object() || !platforms->contains(key) || !(*platforms)[key].is_object())
      return FeedResult::fail("the platform `" + key +
                              "` was not found on the updater response's `platforms` object");
    download = &(*platforms)[key];
  }
  auto url = text_field(*download, "url");
  if (!url || url->empty())
    return FeedResult::fail("the `url` field was not set on the updater response");
  auto signature = text_field(*download, "signature");
  if (!signature || signature->empty())
    return FeedResult::fail("the `signature` field was not set on the updater response");

  Release out;
  out.current_version = std::string(current_version);
  out.version = *version_text;
  out.notes = text_field(release, "notes").value_or("");
  out.pub_date = text_field(release, "pub_date");
  out.url = *url;
  out.signature = *signature;
  // Moved last, since `download` points into `release` and the fields above are read from it.
  out.raw = std::move(release);
  return FeedResult::ok(std::move(out));
}

}  // namespace tarnwick::update
