#pragma once
// An unfinished download kept for the next attempt: the bytes received so far in
// "<package>.partial" and, beside them in "<package>.partial.json", the address, the signature
// it is meant to match and the server's validator (ETag or Last-Modified). Without a validator
// a later request cannot tell whether the file on the server is still the same, so such a
// partial file is never kept. A partial file is never counted as verified: only the whole
// file, once its signature holds, becomes the package.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/result.hpp"

namespace tarnwick::update {

struct PartialRecord {
  std::string url;
  std::string signature_base64;
  std::string etag;
  std::string last_modified;

  // What If-Range sends: the strong validator when there is one.
  std::string validator() const { return etag.empty() ? last_modified : etag; }
};

class PartialDownload {
 public:
  explicit PartialDownload(std::filesystem::path package);

  const std::filesystem::path& bytes_path() const { return bytes_; }

  struct Resume {
    uint64_t offset = 0;    // bytes already held
    std::string validator;  // for If-Range
  };
  // The bytes kept for this address and signature, or nothing when there are none to resume
  // (other ones are removed).
  std::optional<Resume> resumable(const std::string& url, const std::string& signature_base64);

  Status remember(const PartialRecord& record);
  // No validator: what has arrived cannot be resumed.
  void forget_record();
  void discard();
  // The whole file verified: it becomes the package, replacing one that was there.
  Status keep_as_package();

 private:
  std::filesystem::path package_, bytes_, record_;
};

}  // namespace tarnwick::update
