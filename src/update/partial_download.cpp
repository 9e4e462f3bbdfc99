/*
 * Lets an interrupted download continue by pairing the bytes received so far with a JSON record of
 * where they came from. resumable() returns an offset only when both files are usable and match
 * the request, and otherwise removes both. keep_as_package() checks no signature itself, so the
 * caller must have verified the whole file first.
 */
#include "update/partial_download.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "platform/atomic_file.hpp"

namespace tarnwick::update {
namespace {

using Json = nlohmann::json;

std::optional<PartialRecord> read_record(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Json json = Json::parse(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(),
                          nullptr, false);
  // With exceptions off, malformed text gives a discarded value, which is not an object and ends
  // here like an unreadable record.
  if (!json.is_object()) return std::nullopt;
  auto text = [&](const char* name) {
    auto it = json.find(name);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  PartialRecord record{text("url"), text("signature"), text("etag"), text("lastModified")};
  if (record.url.empty() || record.validator().empty()) return std::nullopt;
  return record;
}

}  // namespace

PartialDownload::PartialDownload(std::filesystem::path package)
    : package_(std::move(package)),
      bytes_(package_.string() + ".partial"),
      record_(package_.string() + ".partial.json") {}

std::optional<PartialDownload::Resume> PartialDownload::resumable(
    const std::string& url, const std::string& signature_base64) {
  auto record = read_record(record_);
  std::error_code ec;
  const auto size = std::filesystem::file_size(bytes_, ec);
  if (!ec && size > 0 && record && record->url == url &&
      record->signature_base64 == signature_base64)
    return Resume{size, record->validator()};
  discard();
  return std::nullopt;
}

Status PartialDownload::remember(const PartialRecord& record) {
  const Json json{{"url", record.url},
                  {"signature", record.signature_base64},
                  {"etag", record.etag},
                  {"lastModified", record.last_modified}};
  return platform::write_file_atomically(record_, json.dump(), {.label = "update download record"});
}

void PartialDownload::forget_record() {
  std::error_code ec;
  std::filesystem::remove(record_, ec);
}

void PartialDownload::discard() {
  std::error_code ec;
  // The record goes first, so a stop between the two leaves bytes without a record, which
  // resumable() refuses.
  std::filesystem::remove(record_, ec);
  std::filesystem::remove(bytes_, ec);
}

Status PartialDownload::keep_as_package() {
  std::error_code ec;
  std::filesystem::remove(package_, ec);
  // Overwrites the error code from the removal above, so a package that was not there is no
  // failure.
  std::filesystem::rename(bytes_, package_, ec);
  if (ec) {
    discard();
    return Status::fail("the update file could not be moved into place: " + ec.message());
  }
  forget_record();
  return ok_status();
}

}  // namespace tarnwick::update
