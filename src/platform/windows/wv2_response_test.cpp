// The answer parts the WebView2 window builds for each request of the internal scheme.

#include <gtest/gtest.h>

#include <map>

#include "platform/windows/wv2_response.hpp"

namespace tarnwick::platform {
namespace {

constexpr const char* kOrigin = "https://tarnwick-app.localhost";

// An address ending in the slash gives an empty path, which differs from nothing; without the
// slash it is refused. The ".evil.test" case begins with the whole origin but continues with a
// dot, so it fails if the prefix check loses its slash.
TEST(Wv2Response, PathOnOriginKeepsWhatFollowsTheOriginAndRefusesOtherOrigins) {
  struct Case {
    std::string url;
    std::optional<std::string> path;
  };
  const Case cases[] = {
      {"https://tarnwick-app.localhost/index.html", "index.html"},
      {"https://tarnwick-app.localhost/assets/app.js?v=2", "assets/app.js?v=2"},
      {"https://tarnwick-app.localhost/", ""},
      {"https://tarnwick-app.localhost", std::nullopt},
      {"https://tarnwick-app.localhost.evil.test/index.html", std::nullopt},
      {"https://other.localhost/index.html", std::nullopt},
      {"", std::nullopt},
  };
  // Printing the address tells which row failed, since all rows share this one line.
  for (const auto& c : cases) EXPECT_EQ(path_on_origin(c.url, kOrigin), c.path) << c.url;
}

TEST(Wv2Response, ReasonPhraseNeverNamesAnotherStatus) {
  // A status the table does not know gets the neutral "Error", never the name of a neighbour
  // (a 503 that read "Internal Server Error" looked like a 500 in the page's statusText).
  std::map<std::string, int> named;
  for (int status = 100; status < 600; ++status) {
    const auto phrase = reason_phrase(status);
    EXPECT_FALSE(phrase.empty()) << status;
    if (phrase == "Error") continue;
    const auto [first, fresh] = named.emplace(phrase, status);
    EXPECT_TRUE(fresh) << status << " and " << first->second << " both read " << phrase;
  }
  EXPECT_EQ(reason_phrase(404), "Not Found");
}

TEST(Wv2Response, HeadersStartWithTheTypeThenOneLinePerHeaderSeparatedByCrlf) {
  struct Case {
    SchemeResponse answer;
    std::string headers;
  };
  // The first row has no extra headers and shows that no CRLF trails the type; the second fixes
  // the order of the headers and the CRLF between them.
  const Case cases[] = {
      {{200, "text/html; charset=utf-8", "", {}}, "Content-Type: text/html; charset=utf-8"},
      {{200,
        "text/html",
        "",
        {{"Content-Security-Policy", "default-src 'self'"}, {"Cache-Control", "no-store"}}},
       "Content-Type: text/html\r\nContent-Security-Policy: default-src 'self'\r\nCache-Control: "
       "no-store"},
  };
  for (const auto& c : cases) EXPECT_EQ(response_headers(c.answer), c.headers);
}

}  // namespace
}  // namespace tarnwick::platform
