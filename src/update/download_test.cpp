/*
 * Runs download_verified against loopback HTTP servers and checks the reported events, the error
 * text and what is left in the download folder. The fixture signs a 1000-byte package with a fresh
 * key; fetch builds a client, records the callbacks in a Seen and aims at out/package. The shared
 * gate is released by each progress event, so another thread can wait until bytes have arrived.
 * RangeServer plays an origin with an ETag; tests change its fields between two fetches to the
 * same destination, which decides whether the second resumes or starts over.
 */
#include "update/download.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <stop_token>
#include <thread>

#include "update/test_support.hpp"

namespace tarnwick::update {
namespace {

using namespace testing;

// The factor 131 is odd, so all 256 byte values occur before the pattern repeats: 17, 148, 23 and
// so on. A slice joined at a wrong offset therefore shows up, unless it is off by a multiple of
// 256.
std::string package_bytes(size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i) bytes[i] = char((i * 131 + 17) & 0xFF);
  return bytes;
}

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key = MinisignKey::generate();
    dir = TempHome::dir("download");
    bytes = package_bytes(1000);
    write_file(dir / "source.bin", bytes);
    signature = key.sign(dir / "source.bin");
    trusted = *TrustedKeys::from_settings(key.public_setting(), "");
  }
  void TearDown() override { gate.open(); }

  // What the download reported, in order.
  struct Seen {
    std::vector<std::string> events;
    std::optional<uint64_t> length;
  };
  Status fetch(const std::string& url, Seen& seen, const std::string& sig,
               std::chrono::seconds stall = std::chrono::seconds(30), std::stop_token stop = {}) {
    platform::HttpPolicy policy;
    // Without this the client refuses the loopback server's plain http address, as the policy test
    // below shows.
    policy.allow_loopback_http = true;
    policy.stall_timeout = stall;
    policy.stop = std::move(stop);
    auto http = platform::make_http_client(policy);
    DownloadEvents events;
    events.started = [&](std::optional<uint64_t> l) {
      seen.length = l;
      seen.events.emplace_back("started");
    };
    events.progress = [&](uint64_t chunk) {
      seen.events.push_back(std::to_string(chunk));
      // Released after the event is recorded, so a thread woken by the gate can rely on this chunk
      // being in `seen` already.
      gate.release();
    };
    events.finished = [&] { seen.events.emplace_back("finished"); };
    return download_verified(*http, {url, sig, dir / "out" / "package"}, trusted, events);
  }
  // Nothing but the final file may be left in the download folder.
  std::vector<std::string> leftovers() {
    std::vector<std::string> names;
    // The fixture never creates `out`, and directory_iterator throws on a missing folder, so an
    // attempt that wrote nothing counts as no leftovers.
    if (!fs::exists(dir / "out")) return names;
    for (auto& e : fs::directory_iterator(dir / "out"))
      names.push_back(e.path().filename().string());
    return names;
  }

  MinisignKey key;
  TrustedKeys trusted;
  fs::path dir;
  std::string bytes, signature;
  Gate gate;
};

TEST_F(DownloadTest, StreamsVerifiesAndReportsEveryChunk) {
  LoopbackServer server(
      [&](const Exchange& ex) { stream_in_chunks(ex, bytes, 250, /*announce=*/true, &gate); });
  Seen seen;
  auto done = fetch(server.base() + "/pkg", seen, signature);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(seen.events,
            (std::vector<std::string>{"started", "250", "250", "250", "250", "finished"}));
  EXPECT_EQ(seen.length, 1000u);
  EXPECT_EQ(read_file(dir / "out" / "package"), bytes);
  EXPECT_EQ(leftovers(), std::vector<std::string>{"package"});
}

TEST_F(DownloadTest, UnknownLengthIsReportedAsSuch) {
  LoopbackServer server(
      [&](const Exchange& ex) { stream_in_chunks(ex, bytes, 500, /*announce=*/false, &gate); });
  Seen seen;
  auto done = fetch(server.base() + "/pkg", seen, signature);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(seen.length, std::nullopt);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"started", "500", "500", "finished"}));
}

TEST_F(DownloadTest, BadTransfersEndInAnErrorAndLeaveNothing) {
  std::string tampered = bytes;
  // Flips one bit and keeps the length at 1000, so the transfer itself looks complete and only the
  // signature can tell the difference.
  tampered[500] ^= 0x40;
  Gate* hold = nullptr;  // keeps the stalled answer open until the client gave up
  struct Case {
    const char* name;
    LoopbackServer::Handler serve;
    const char* message;
    std::string sig;
  };
  std::vector<Case> cases = {
      {"tampered package",
       [&](const Exchange& ex) { stream_in_chunks(ex, tampered, 1000, true, nullptr); },
       "the update signature does not match the downloaded file", signature},
      {"404", [](const Exchange& ex) { ex.respond(404, "missing"); },
       "the update download answered with HTTP status 404", signature},
      {"500", [](const Exchange& ex) { ex.respond(500, ""); },
       "the update download answered with HTTP status 500", signature},
      {"truncated",
       [&](const Exchange& ex) {
         // Announces 1000 bytes but sends 400, so the client sees the connection end 600 bytes
         // short. The head carries no ETag, unlike the ones in the resume tests, and here nothing
         // may be kept.
         ex.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
         ex.send(std::string_view(bytes).substr(0, 400));
       },
       "the update request to", signature},
      {"stalled",
       [&](const Exchange& ex) {
         ex.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
         ex.send(std::string_view(bytes).substr(0, 100));
         hold->wait_for(1);
       },
       "the update request to", signature},
      {"signature that does not parse",
       [&](const Exchange& ex) { stream_in_chunks(ex, bytes, 1000, true, nullptr); },
       "the update signature is not a minisign signature file", "bm90IGEgc2lnbmF0dXJl"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Gate case_hold;
    // The stalled handler reads this pointer when it runs, so it has to point at the new gate
    // before the server starts. The gate is declared ahead of the server and so outlives it.
    hold = &case_hold;
    LoopbackServer server(c.serve);
    Seen seen;
    // One second of stall time keeps the stalled case short; the default would hold the test for
    // thirty.
    auto done = fetch(server.base() + "/pkg", seen, c.sig, std::chrono::seconds(1));
    // Lets the stalled handler return before any ASSERT can leave the loop body and destroy the
    // server it runs in.
    case_hold.open();
    ASSERT_FALSE(done);
    EXPECT_NE(done.error().find(c.message), std::string::npos) << done.error();
    EXPECT_EQ(std::count(seen.events.begin(), seen.events.end(), "finished"), 0);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
  }
}

TEST_F(DownloadTest, AStopRequestEndsAStalledTransferAtOnceAndLeavesNothing) {
  // The server sends a first slice, then nothing until the test ends: only the stop can end
  // the transfer long before the stall time-out.
  Gate hold;
  LoopbackServer server([&](const Exchange& ex) {
    ex.send("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
    ex.send(std::string_view(bytes).substr(0, 100));
    hold.wait_for(1);
  });
  std::stop_source closing;
  std::thread stopper([&] {
    gate.wait_for(1);  // the first slice has been written to the partial file
    closing.request_stop();
  });
  Seen seen;
  // Runs on its own thread so that the test can give up waiting if the stop has no effect.
  auto transfer = std::async(std::launch::async, [&] {
    return fetch(server.base() + "/pkg", seen, signature, std::chrono::seconds(600),
                 closing.get_token());
  });
  // Sixty seconds is a tenth of the stall time-out passed above, so a transfer that is ready by
  // now was not ended by the stall.
  const bool ended = transfer.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
  // Opening and joining come before the assertions: a failed ASSERT returns from the test, and
  // destroying a std::thread that is still joinable terminates the process.
  hold.open();
  stopper.join();
  ASSERT_TRUE(ended) << "the stop did not end the transfer";
  auto done = transfer.get();
  ASSERT_FALSE(done);
  EXPECT_NE(done.error().find("stopped: the launcher is closing"), std::string::npos)
      << done.error();
  // The answer had no ETag, so the 100 bytes received are not kept; the closing test at the end
  // sends one and expects the opposite.
  EXPECT_EQ(leftovers(), std::vector<std::string>{});

  // Once stopped, no transfer starts.
  Seen after;
  auto refused = fetch(server.base() + "/pkg", after, signature, std::chrono::seconds(60),
                       closing.get_token());
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("stopped: the launcher is closing"), std::string::npos)
      << refused.error();
  // Not even "started" may be reported when the stop was requested beforehand.
  EXPECT_TRUE(after.events.empty());
}

TEST_F(DownloadTest, RefusesAddressesOutsideThePolicyBeforeConnecting) {
  platform::HttpPolicy policy;  // release rules: https only
  auto http = platform::make_http_client(policy);
  LoopbackServer server([&](const Exchange& ex) { ex.respond(200, bytes); });
  auto done =
      download_verified(*http, {server.base() + "/pkg", signature, dir / "out" / "p"}, trusted, {});
  ASSERT_FALSE(done);
  EXPECT_NE(done.error().find("is not an allowed https address"), std::string::npos);
  // The server saw no request at all, so the refusal came from the address and not from an answer.
  EXPECT_TRUE(server.paths().empty());
}

// A server that names its file by an ETag and serves ranges of it, as a CDN does; it may cut
// a transfer after `cut_at` bytes of the file.
struct RangeServer {
  std::string bytes;
  std::string etag = "\"v1\"";
  bool honours_ranges = true;
  bool unreachable = false;  // closes every connection without an answer
  std::optional<size_t> cut_at{};
  std::mutex m{};
  std::vector<std::string> ranges{};  // the Range header of every request, empty when none

  void serve(const Exchange& ex) {
    const std::string range = ex.header("Range");
    {
      std::lock_guard lock(m);
      ranges.push_back(range);
    }
    // Returns after the Range header was recorded, so an attempt that gets no answer still shows
    // up in `ranges`.
    if (unreachable) return;
    size_t from = 0;
    std::string head;
    // A range is served only if If-Range names the current ETag. After the ETag changes, the same
    // request gets a 200 with the whole file, as it does when ranges are switched off.
    if (honours_ranges && !range.empty() && ex.header("If-Range") == etag) {
      // Cutting the six characters of "bytes=" from "bytes=600-" leaves "600-", and stoul stops at
      // the dash and yields 600. The headers then read "bytes 600-999/1000" with a Content-Length
      // of 400.
      from = std::stoul(range.substr(std::string("bytes=").size()));
      head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
             std::to_string(bytes.size() - 1) + "/" + std::to_string(bytes.size()) + "\r\n";
    } else {
      head = "HTTP/1.1 200 OK\r\n";
    }
    // The length covers everything from `from` to the end even when the transfer will be cut,
    // which is how the client notices that bytes are missing.
    head += "ETag: " + etag + "\r\nContent-Length: " + std::to_string(bytes.size() - from) +
            "\r\nConnection: close\r\n\r\n";
    ex.send(head);
    // The cut applies only when it lies beyond the start. With cut_at 600, a request from 0 gets
    // bytes 0 to 599, while one from 600 runs to the end.
    const size_t to = cut_at && *cut_at > from ? *cut_at : bytes.size();
    ex.send(std::string_view(bytes).substr(from, to - from));
  }
};

TEST_F(DownloadTest, ABrokenDownloadIsResumedWhereItStopped) {
  RangeServer origin{bytes};
  origin.cut_at = 600;
  LoopbackServer server([&](const Exchange& ex) { origin.serve(ex); });
  Seen first;
  ASSERT_FALSE(fetch(server.base() + "/pkg", first, signature));
  // Kept for next time, never as the package itself.
  EXPECT_EQ(leftovers().size(), 2u);
  EXPECT_FALSE(fs::exists(dir / "out" / "package"));
  EXPECT_EQ(read_file(dir / "out" / "package.partial"), bytes.substr(0, 600));

  // A try while the server cannot be reached changes nothing of what is held.
  origin.unreachable = true;
  Seen offline;
  ASSERT_FALSE(fetch(server.base() + "/pkg", offline, signature));
  EXPECT_EQ(read_file(dir / "out" / "package.partial"), bytes.substr(0, 600));

  origin.unreachable = false;
  origin.cut_at.reset();
  Seen second;
  auto done = fetch(server.base() + "/pkg", second, signature);
  ASSERT_TRUE(done) << done.error();
  // The middle entry is the attempt that got no answer: it asked for the rest too, and its failure
  // left the offset at 600 for the third.
  EXPECT_EQ(origin.ranges, (std::vector<std::string>{"", "bytes=600-", "bytes=600-"}));
  // The interface's percentage goes on from 60 %: the whole length, then the bytes held.
  EXPECT_EQ(second.length, 1000u);
  EXPECT_EQ(second.events, (std::vector<std::string>{"started", "600", "400", "finished"}));
  EXPECT_EQ(read_file(dir / "out" / "package"), bytes);
  EXPECT_EQ(leftovers(), std::vector<std::string>{"package"});
}

TEST_F(DownloadTest, WhatCannotBeResumedStartsOver) {
  struct Case {
    const char* name;
    std::function<void(RangeServer&)> before_second;
    // The Range headers expected over both fetches. A third entry means that the second fetch made
    // two requests by itself.
    std::vector<std::string> ranges;
  };
  const std::vector<Case> cases = {
      {"a server that ignores ranges",
       [](RangeServer& o) { o.honours_ranges = false; },
       {"", "bytes=600-"}},
      {"the file changed on the server (another ETag)",
       [](RangeServer& o) { o.etag = "\"v2\""; },
       {"", "bytes=600-"}},
      // The kept bytes no longer make the signed file: the resumed download fails its check,
      // the partial file goes and a fresh download follows at once.
      {"kept bytes that do not verify",
       [this](RangeServer&) {
         std::string kept = read_file(dir / "out" / "package.partial");
         // Changes one bit but not the size, so the client still asks for byte 600 onwards and the
         // damage only shows when the signature is checked.
         kept[10] ^= 0x01;
         write_file(dir / "out" / "package.partial", kept);
       },
       {"", "bytes=600-", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's package, so the later checks can only be met by files from this
    // case.
    fs::remove_all(dir / "out");
    RangeServer origin{bytes};
    origin.cut_at = 600;
    LoopbackServer server([&](const Exchange& ex) { origin.serve(ex); });
    Seen first;
    ASSERT_FALSE(fetch(server.base() + "/pkg", first, signature));
    // Has to be cleared before the second fetch: an answer that starts over from byte 0 would
    // otherwise be cut at 600 again.
    origin.cut_at.reset();
    c.before_second(origin);
    Seen second;
    auto done = fetch(server.base() + "/pkg", second, signature);
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(origin.ranges, c.ranges);
    EXPECT_EQ(read_file(dir / "out" / "package"), bytes);
    EXPECT_EQ(leftovers(), std::vector<std::string>{"package"});
  }
}

TEST_F(DownloadTest, ClosingMidDownloadKeepsThePartialFileUnverified) {
  Gate hold;
  LoopbackServer server([&](const Exchange& ex) {
    // The ETag is what sets this apart from the earlier stop test: with it, the bytes received are
    // kept for a resume.
    ex.send("HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
    ex.send(std::string_view(bytes).substr(0, 300));
    hold.wait_for(1);
  });
  std::stop_source closing;
  std::thread stopper([&] {
    gate.wait_for(1);
    closing.request_stop();
  });
  Seen seen;
  auto done = fetch(server.base() + "/pkg", seen, signature, std::chrono::seconds(600),
                    closing.get_token());
  hold.open();
  stopper.join();
  ASSERT_FALSE(done);
  EXPECT_EQ(std::count(seen.events.begin(), seen.events.end(), "finished"), 0);
  EXPECT_FALSE(fs::exists(dir / "out" / "package"));
  // Exactly the slice that was sent, with no padding up to the announced 1000 bytes. The JSON file
  // beside it is the second of the two leftovers counted in the resume test.
  EXPECT_EQ(read_file(dir / "out" / "package.partial"), bytes.substr(0, 300));
  EXPECT_TRUE(fs::exists(dir / "out" / "package.partial.json"));
}

}  // namespace
}  // namespace tarnwick::update
