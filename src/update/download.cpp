/*
 * Downloads a package, checks its signature while it arrives, and gives it its final name only
 * once the signature holds. Each chunk goes to a partial file and to the verifier in turn, so the
 * package is never held whole in memory. The signature text is parsed and its header checked
 * first, so a bad one costs no request and creates no file.
 */
#include "update/download.hpp"

#include <system_error>

#include "update/partial_file.hpp"

namespace tarnwick::update {

Status download_verified(platform::HttpClient& http, const DownloadRequest& request,
                         const PublicKey& key, const DownloadEvents& events) {
  auto signature = SignatureFile::from_base64_file(request.signature_base64);
  if (!signature) return Status::fail(signature.error());
  Verifier verifier(key, std::move(*signature));
  if (auto header = verifier.check_header(); !header) return header;

  std::error_code ec;
  std::filesystem::create_directories(request.destination.parent_path(), ec);
  if (ec)
    return Status::fail("the update folder " + request.destination.parent_path().string() +
                        " could not be created: " + ec.message());
  auto partial = create_partial_file(request.destination);
  if (!partial) return Status::fail(partial.error());
  PartialFile& out = **partial;

  // Counts what really arrives, because the announced length may be missing or wrong.
  uint64_t received = 0;
  platform::StreamHandler handler;
  handler.on_start = [&](long status, std::optional<uint64_t> length) -> Status {
    if (status != 200)
      return Status::fail("the update download answered with HTTP status " +
                          std::to_string(status));
    // Refuses an oversized package before its first byte is written; exactly max_bytes is still
    // accepted.
    if (length && *length > request.max_bytes)
      return Status::fail("the update package is larger than allowed");
    if (events.started) events.started(length);
    return ok_status();
  };
  handler.on_data = [&](std::string_view chunk) -> Status {
    received += chunk.size();
    if (received > request.max_bytes)
      return Status::fail("the update package is larger than allowed");
    // Progress is reported after the write, so it covers only bytes that reached the partial file.
    if (auto written = out.write(chunk); !written) return written;
    verifier.update(chunk);
    if (events.progress) events.progress(chunk.size());
    return ok_status();
  };

  // Every early return drops the partial file, which removes it.
  if (auto transfer = http.stream(request.url, handler); !transfer) return transfer;
  // Must stand between the transfer and keep_as: the verdict needs all the bytes, and no
  // unverified file may appear under the destination name.
  if (auto verified = verifier.finish(); !verified) return verified;
  if (auto kept = out.keep_as(request.destination); !kept) return kept;
  // Sent last, so a listener that sees it can rely on the file being in place.
  if (events.finished) events.finished();
  return ok_status();
}

}  // namespace tarnwick::update
