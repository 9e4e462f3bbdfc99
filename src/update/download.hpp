#pragma once
// Streams a package to a file while its signature hash runs, and only calls it done once
// the signature holds. The package never sits whole in memory.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/http.hpp"
#include "update/minisign.hpp"
#include "platform/result.hpp"

namespace tarnwick::update {

struct DownloadEvents {
  std::function<void(std::optional<uint64_t> content_length)> started;
  std::function<void(uint64_t chunk_length)> progress;
  std::function<void()> finished;  // after the signature check succeeded
};

struct DownloadRequest {
  std::string url;
  std::string signature_base64;
  std::filesystem::path
      destination;  // final file; a partial file beside it holds the bytes until verified
  uint64_t max_bytes = uint64_t(1) << 30;
};

Status download_verified(platform::HttpClient& http, const DownloadRequest& request,
                         const PublicKey& key, const DownloadEvents& events);

}  // namespace tarnwick::update
