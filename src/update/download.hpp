#pragma once
// Streams a package to a file while its signature hash runs, and only calls it done once
// the signature holds. The package never sits whole in memory. A transfer that breaks off
// is kept (see partial_download.hpp) and the next attempt asks only for the rest.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/http.hpp"
#include "platform/result.hpp"
#include "update/minisign.hpp"

namespace tarnwick::update {

struct DownloadEvents {
  // The whole file's length when known; a resumed download then reports the bytes it already
  // held as its first progress, so the percentage goes on from where it stopped.
  std::function<void(std::optional<uint64_t> content_length)> started;
  std::function<void(uint64_t chunk_length)> progress;
  std::function<void()> finished;  // after the signature check succeeded
};

struct DownloadRequest {
  std::string url;
  std::string signature_base64;
  std::filesystem::path destination;  // the verified package; nothing else is ever put there
  uint64_t max_bytes = uint64_t(1) << 30;
};

Status download_verified(platform::HttpClient& http, const DownloadRequest& request,
                         const TrustedKeys& keys, const DownloadEvents& events);

// Reads a file already on disk through the same signature check.
Status verify_file(const std::filesystem::path& file, const std::string& signature_base64,
                   const TrustedKeys& keys);

}  // namespace tarnwick::update
