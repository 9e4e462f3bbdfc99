/*
 * Checks the loopback server with the curl program as its client, so the answers are seen as they
 * travel, head included, and then checks the eventually helper. A fetch returns once curl's output
 * has ended, so what a handler recorded can be compared right after it.
 */
#include "testing/loopback_server.hpp"

#include <gtest/gtest.h>

#include "testing/eventually.hpp"
#include "testing/text_files.hpp"

namespace tarnwick::testing {
namespace {

// The whole answer as curl received it, head included.
std::string fetch(const std::string& url, const std::string& header = "") {
  return command_output("curl -s -i " + (header.empty() ? "" : "-H '" + header + "' ") + "'" + url +
                        "'");
}

TEST(LoopbackServer, AnswersByRouteThenFallbackThenNotFound) {
  LoopbackServer with_fallback([](const Exchange& ex) { ex.respond(200, "fallback " + ex.path); });
  with_fallback.route("/exact", [](const Exchange& ex) { ex.respond(200, "route", "text/plain"); });
  EXPECT_NE(fetch(with_fallback.url("/exact")).find("text/plain\r\n"), std::string::npos);
  EXPECT_TRUE(fetch(with_fallback.url("/exact")).ends_with("\r\n\r\nroute"));
  EXPECT_TRUE(fetch(with_fallback.url("/other?x=1")).ends_with("fallback /other?x=1"));
  EXPECT_EQ(with_fallback.paths(), (std::vector<std::string>{"/exact", "/exact", "/other?x=1"}));

  LoopbackServer bare;
  EXPECT_TRUE(fetch(bare.url("/nothing")).starts_with("HTTP/1.1 404 Not Found\r\n"));
}

TEST(LoopbackServer, ShowsTheRequestHeadersToTheHandler) {
  // Declared before the server, so it outlives the worker thread that writes to it.
  std::string range;
  LoopbackServer server([&](const Exchange& ex) {
    range = ex.header("Range");
    ex.respond(200, "{}");
  });
  fetch(server.url("/file"), "Range: bytes=5-");
  EXPECT_EQ(range, "bytes=5-");
}

TEST(LoopbackServer, LetsAHandlerWriteItsOwnHead) {
  LoopbackServer server([](const Exchange& ex) {
    // Promises 10 bytes and sends 5. Curl reports a cut transfer through its exit status, which
    // command_output drops, so the part that arrived can still be checked.
    ex.send(response_head(200, "application/octet-stream", 10) + "short");
  });
  const std::string answer = fetch(server.url("/cut"));
  EXPECT_NE(answer.find("Content-Length: 10\r\n"), std::string::npos);
  EXPECT_TRUE(answer.ends_with("short"));
}

TEST(Eventually, HoldsOnceTheConditionDoesAndGivesUpAtTheDeadline) {
  int calls = 0;
  // The condition first holds on the third call, and the count staying at 3 shows that polling
  // stops there.
  EXPECT_TRUE(eventually([&] { return ++calls == 3; }));
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(eventually([] { return false; }, std::chrono::seconds(0)));
}

}  // namespace
}  // namespace tarnwick::testing
