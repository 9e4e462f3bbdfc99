/*
 * Fetches an update package and keeps it as the package only once its signature holds. The
 * signature and its key are settled before the network is used; an attempt then sends each chunk
 * to a partial file and to the verifier, so both see the same bytes in the same order. A transfer
 * that broke off can be continued with a range request, after the held bytes have gone through a
 * new verifier. If the file pieced together that way fails its signature, it is dropped and
 * fetched once more from the start.
 */
#include "update/download.hpp"

#include <array>
#include <fstream>
#include <system_error>

#include "update/partial_download.hpp"

namespace tarnwick::update {
namespace {

// Sets a bad signature apart from other failures, since only that one makes the caller start over
// at once.
struct Attempt {
  Status status;
  bool unverified = false;  // the whole file arrived and its signature did not hold
};

// Feeds a file's bytes to `take`, 64 KiB at a time.
Status read_through(const std::filesystem::path& file,
                    const std::function<void(std::string_view)>& take) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return Status::fail("the update file " + file.string() + " could not be read");
  std::array<char, 65536> buffer{};
  while (in) {
    in.read(buffer.data(), buffer.size());
    // The last read usually fails for want of a full buffer yet still delivers bytes, so the count
    // decides: a file of 70000 bytes comes as 65536 and then 4464.
    if (in.gcount() > 0) take(std::string_view(buffer.data(), size_t(in.gcount())));
  }
  // Reaching the end also sets the fail bit, so only the bad bit tells of a real read error.
  if (in.bad()) return Status::fail("the update file " + file.string() + " could not be read");
  return ok_status();
}

// "bytes <first>-<last>/<total>" for the range that starts at `offset`; the total, when given.
std::optional<std::optional<uint64_t>> range_total(std::string_view content_range,
                                                   uint64_t offset) {
  // The outer optional is empty when the range is not the one asked for, the inner one when the
  // total is unknown. For offset 500, "bytes 500-999/1000" gives 1000 and "bytes 0-999/1000" is
  // refused. The closing dash keeps offset 5 from matching "bytes 50-99/100".
  const std::string prefix = "bytes " + std::to_string(offset) + "-";
  if (!content_range.starts_with(prefix)) return std::nullopt;
  const size_t slash = content_range.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string total(content_range.substr(slash + 1));
  if (total == "*") return std::optional<uint64_t>();
  // Checked by hand because stoull would also take leading spaces, a sign or trailing text.
  if (total.empty() || total.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::optional<uint64_t>(std::stoull(total));
}

Attempt attempt(platform::HttpClient& http, const DownloadRequest& request, const PublicKey& key,
                const SignatureFile& signature, const DownloadEvents& events,
                PartialDownload& partial, std::optional<uint64_t> resume_from,
                const std::string& validator) {
  // Made anew for each attempt, as it has to see the file exactly once from its first byte.
  Verifier verifier(key, signature);
  std::ofstream out;
  uint64_t received = 0;
  // What is held may be kept for another attempt: the bytes of a resumed download until an
  // answer says otherwise, and whatever arrives from a server that names a validator.
  bool resumable = resume_from.has_value();

  platform::StreamHandler handler;
  // If-Range asks for the rest only while the validator still matches; otherwise the server sends
  // the whole file with status 200, so old and new bytes are not mixed.
  if (resume_from)
    handler.request_headers = {"Range: bytes=" + std::to_string(*resume_from) + "-",
                               "If-Range: " + validator};
  handler.on_start = [&](const platform::ResponseHead& head) -> Status {
    std::optional<uint64_t> total = head.content_length;
    if (head.status == 206 && resume_from) {
      auto range = range_total(head.content_range, *resume_from);
      if (!range) {
        partial.discard();
        return Status::fail("the update download answered with a range it was not asked for");
      }
      total = *range;
      // The signature covers the whole file, so the held bytes must pass through the verifier
      // before the first new one.
      if (auto held = read_through(partial.bytes_path(),
                                   [&](std::string_view bytes) { verifier.update(bytes); });
          !held)
        return held;
      // Counting goes on from the held bytes, so the size limit applies to the whole file and not
      // just to the part still to come.
      received = *resume_from;
      out.open(partial.bytes_path(), std::ios::binary | std::ios::app);
    } else if (head.status == 200) {
      // A server that ignores the range, or a file that changed, starts the download over.
      received = 0;
      out.open(partial.bytes_path(), std::ios::binary | std::ios::trunc);
    } else {
      // Status 416 means the held bytes no longer fit the file, so they are dropped. After another
      // error, such as 503, the bytes of a resumed download stay for a later try.
      if (head.status == 416) partial.discard();
      return Status::fail("the update download answered with HTTP status " +
                          std::to_string(head.status));
    }
    if (!out)
      return Status::fail("the update file " + partial.bytes_path().string() +
                          " could not be created");
    // Refuses by the announced size before any of the body is stored. The chunks are counted as
    // well, since the size may be missing or wrong.
    if (total && *total > request.max_bytes) {
      partial.discard();
      resumable = false;
      return Status::fail("the update package is larger than allowed");
    }
    // Decided anew by each accepted answer: without a validator a later request could not tell
    // whether the file had changed.
    resumable = !head.etag.empty() || !head.last_modified.empty();
    if (resumable) {
      // Recorded before the body arrives, so a transfer cut off partway can be resumed.
      if (auto kept = partial.remember(
              {request.url, request.signature_base64, head.etag, head.last_modified});
          !kept)
        return kept;
    } else {
      partial.forget_record();
    }
    if (events.started) events.started(total);
    // The held bytes are reported as one first chunk, so a listener that adds up chunks reaches
    // the total: 600 held and 400 new make 1000.
    if (received > 0 && events.progress) events.progress(received);
    return ok_status();
  };
  handler.on_data = [&](std::string_view chunk) -> Status {
    received += chunk.size();
    // Tested before the write, so the chunk that passes the limit never reaches the disk; the
    // count then makes the code after the transfer discard the rest.
    if (received > request.max_bytes)
      return Status::fail("the update package is larger than allowed");
    out.write(chunk.data(), std::streamsize(chunk.size()));
    if (!out)
      return Status::fail("the update file " + partial.bytes_path().string() +
                          " could not be written");
    verifier.update(chunk);
    if (events.progress) events.progress(chunk.size());
    return ok_status();
  };

  Status transfer = http.stream(request.url, handler);
  // Closing flushes what is still buffered, so a full disk may show only here; the stream is
  // therefore tested after it.
  out.close();
  if (!transfer) {
    // A broken transfer with a validator is resumed next time; anything else starts over.
    if (!resumable || received > request.max_bytes) partial.discard();
    return {transfer};
  }
  if (!out) {
    partial.discard();
    return {
        Status::fail("the update file " + partial.bytes_path().string() + " could not be written")};
  }
  if (auto verified = verifier.finish(); !verified) {
    partial.discard();
    return {verified, true};
  }
  // The finished event comes last, so it is not sent for a package that failed its signature or
  // could not be kept.
  if (auto kept = partial.keep_as_package(); !kept) return {kept};
  if (events.finished) events.finished();
  return {ok_status()};
}

}  // namespace

Status download_verified(platform::HttpClient& http, const DownloadRequest& request,
                         const TrustedKeys& keys, const DownloadEvents& events) {
  auto signature = SignatureFile::from_base64_file(request.signature_base64);
  if (!signature) return Status::fail(signature.error());
  auto key = keys.key_for(*signature);
  if (!key) return Status::fail(key.error());
  // Run on a verifier of its own before any folder is made or byte fetched, so an unusable
  // signature costs no download.
  if (auto header = Verifier(*key, *signature).check_header(); !header) return header;

  std::error_code ec;
  std::filesystem::create_directories(request.destination.parent_path(), ec);
  if (ec)
    return Status::fail("the update folder " + request.destination.parent_path().string() +
                        " could not be created: " + ec.message());
  PartialDownload partial(request.destination);
  // A resumed attempt is final unless the whole file arrived and its signature failed; a broken
  // connection is reported, not retried here.
  if (auto resume = partial.resumable(request.url, request.signature_base64)) {
    Attempt resumed = attempt(http, request, *key, *signature, events, partial, resume->offset,
                              resume->validator);
    // Kept bytes that do not make the signed file are dropped and the download starts over.
    if (!resumed.unverified) return resumed.status;
  }
  // Starts from the first byte and is not repeated. After a failed resume the listener gets a
  // second started event and has to count afresh.
  return attempt(http, request, *key, *signature, events, partial, std::nullopt, {}).status;
}

Status verify_file(const std::filesystem::path& file, const std::string& signature_base64,
                   const TrustedKeys& keys) {
  auto signature = SignatureFile::from_base64_file(signature_base64);
  if (!signature) return Status::fail(signature.error());
  auto key = keys.key_for(*signature);
  if (!key) return Status::fail(key.error());
  Verifier verifier(*key, *signature);
  if (auto header = verifier.check_header(); !header) return header;
  // The file is only read, so a failed check leaves it where it is and the caller decides what
  // becomes of it.
  if (auto read = read_through(file, [&](std::string_view bytes) { verifier.update(bytes); });
      !read)
    return read;
  return verifier.finish();
}

}  // namespace tarnwick::update
