#include "update/download.hpp"

#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

namespace tarnwick::update {
namespace {

std::filesystem::path partial_path(const std::filesystem::path& destination) {
  std::random_device rd;
  std::string suffix = ".partial-" + std::to_string(rd()) + std::to_string(rd());
  return destination.parent_path() / (destination.filename().string() + suffix);
}

}  // namespace

Status download_verified(HttpClient& http, const DownloadRequest& request, const PublicKey& key,
                         const DownloadEvents& events) {
  auto signature = SignatureFile::from_base64_file(request.signature_base64);
  if (!signature) return Status::fail(signature.error());
  Verifier verifier(key, std::move(*signature));
  if (auto header = verifier.check_header(); !header) return header;

  std::error_code ec;
  std::filesystem::create_directories(request.destination.parent_path(), ec);
  if (ec) return Status::fail("the update folder " + request.destination.parent_path().string() + " could not be created: " + ec.message());
  const auto partial = partial_path(request.destination);
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  if (!out) return Status::fail("the update file " + partial.string() + " could not be created");

  uint64_t received = 0;
  StreamHandler handler;
  handler.on_start = [&](long status, std::optional<uint64_t> length) -> Status {
    if (status != 200) return Status::fail("the update download answered with HTTP status " + std::to_string(status));
    if (length && *length > request.max_bytes) return Status::fail("the update package is larger than allowed");
    if (events.started) events.started(length);
    return ok_status();
  };
  handler.on_data = [&](std::string_view chunk) -> Status {
    received += chunk.size();
    if (received > request.max_bytes) return Status::fail("the update package is larger than allowed");
    out.write(chunk.data(), std::streamsize(chunk.size()));
    if (!out) return Status::fail("the update file " + partial.string() + " could not be written");
    verifier.update(chunk);
    if (events.progress) events.progress(chunk.size());
    return ok_status();
  };

  auto discard = [&](Status why) {
    out.close();
    std::filesystem::remove(partial, ec);
    return why;
  };
  if (auto transfer = http.stream(request.url, handler); !transfer) return discard(transfer);
  out.flush();
  if (!out) return discard(Status::fail("the update file " + partial.string() + " could not be written"));
  out.close();
  if (auto verified = verifier.finish(); !verified) return discard(verified);
  std::filesystem::rename(partial, request.destination, ec);
  if (ec) return discard(Status::fail("the update file could not be moved into place: " + ec.message()));
  if (events.finished) events.finished();
  return ok_status();
}

}  // namespace tarnwick::update
