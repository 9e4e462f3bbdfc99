/*
 * Checks the feed address, the reading of feed answers, version ordering and the URL policy,
 * mostly with tables of cases run through one loop. The feed cases all run as linux, x86_64 and
 * version 1.0.51, so 1.0.52 is an update and 1.0.50 is not. SCOPED_TRACE names the case in a
 * failure, as the assertions are shared by the whole table.
 */
#include "update/feed.hpp"

#include <gtest/gtest.h>

#include "platform/http.hpp"
#include "update/semver.hpp"

namespace tarnwick::update {
namespace {

TEST(FeedUrl, FillsEveryPlaceholder) {
  EXPECT_EQ(
      feed_url("http://127.0.0.1:8787/api/updates/launcher/{{target}}/{{arch}}/{{current_version}}",
               "linux", "x86_64", "1.0.51"),
      "http://127.0.0.1:8787/api/updates/launcher/linux/x86_64/1.0.51");
  // A placeholder may occur twice or not at all: here `{{target}}` is filled in both places, and
  // the architecture and version are unused.
  EXPECT_EQ(feed_url("https://x/{{target}}-{{target}}", "windows", "x86_64", "1"),
            "https://x/windows-windows");
}

// Successful answers, with or without an update. The older version 1.0.9 also guards against
// comparing as text, where "9" would sort after "51". The platforms case lists two entries with
// different addresses, so picking the wrong one shows in the `url` check.
TEST(ReadFeed, Answers) {
  const std::string sig = "c2ln";
  struct Case {
    const char* name;
    long status;
    std::string body;
    std::optional<std::string> version;  // nullopt: no update
    std::string url = "https://cdn/x";
  };
  const Case cases[] = {
      {"204 is no update", 204, "", std::nullopt},
      {"top-level download", 200,
       R"({"version":"1.0.52","notes":"n","pub_date":"2026-12-01T10:00:00Z","url":"https://cdn/x","signature":"c2ln"})",
       "1.0.52"},
      {"name instead of version", 200,
       R"({"name":"v1.0.52","url":"https://cdn/x","signature":"c2ln"})", "v1.0.52"},
      {"platforms entry", 200,
       R"({"version":"1.1.0","platforms":{"windows-x86_64":{"url":"https://cdn/w","signature":"x"},"linux-x86_64":{"url":"https://cdn/l","signature":"c2ln"}}})",
       "1.1.0", "https://cdn/l"},
      {"same version", 200, R"({"version":"1.0.51","url":"https://cdn/x","signature":"c2ln"})",
       std::nullopt},
      {"older version", 200, R"({"version":"1.0.9","url":"https://cdn/x","signature":"c2ln"})",
       std::nullopt},
      {"pre-release of the running version", 200,
       R"({"version":"1.0.51-rc.1","url":"https://cdn/x","signature":"c2ln"})", std::nullopt},
      {"older version needs no download fields", 200, R"({"version":"1.0.50"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = read_feed(c.status, c.body, "linux", "x86_64", "1.0.51");
    ASSERT_TRUE(r) << r.error();
    // The outer result says whether the check succeeded, the inner optional whether there is an
    // update. Cases without one stop after this line, as there is no release to look into.
    ASSERT_EQ(r->has_value(), c.version.has_value());
    if (!c.version) continue;
    EXPECT_EQ((*r)->version, *c.version);
    EXPECT_EQ((*r)->current_version, "1.0.51");
    EXPECT_EQ((*r)->url, c.url);
    EXPECT_EQ((*r)->signature, sig);
    EXPECT_TRUE((*r)->raw.is_object());
  }
  // Index 1 is the "top-level download" case, the one with notes and a date, so it must keep its
  // place in the table.
  auto dated = read_feed(200, cases[1].body, "linux", "x86_64", "1.0.51");
  EXPECT_EQ((*dated)->notes, "n");
  EXPECT_EQ((*dated)->pub_date, "2026-12-01T10:00:00Z");
}

// Messages are compared in full, so a change of wording in read_feed has to be made here too. The
// 500 case carries a newer version in its body to show that the status decides first. The cases
// for missing download fields use 1.0.52, because a version that is not newer would return before
// those fields are read.
TEST(ReadFeed, Failures) {
  struct Case {
    long status;
    std::string body;
    std::string message;
  };
  const Case cases[] = {
      {404, "", "the update feed answered with HTTP status 404"},
      {500, R"({"version":"9.9.9"})", "the update feed answered with HTTP status 500"},
      {200, "<html>", "the update feed answer is not valid JSON"},
      {200, "", "the update feed answer is not valid JSON"},
      {200, "[1,2]", "the update feed answer is not a JSON object"},
      {200, R"({"url":"https://cdn/x","signature":"s"})",
       "the `version` field was not set on the updater response"},
      {200, R"({"version":"one","url":"https://cdn/x","signature":"s"})",
       "the updater response's version `one` is not a semantic version"},
      {200, R"({"version":"1.0.52","signature":"s"})",
       "the `url` field was not set on the updater response"},
      {200, R"({"version":"1.0.52","url":"https://cdn/x"})",
       "the `signature` field was not set on the updater response"},
      {200, R"({"version":"1.0.52","url":"https://cdn/x","signature":""})",
       "the `signature` field was not set on the updater response"},
      {200, R"({"version":"1.0.52","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})",
       "the platform `linux-x86_64` was not found on the updater response's `platforms` object"},
      {200, R"({"version":"1.0.52","platforms":{"linux-x86_64":{"signature":"s"}}})",
       "the `url` field was not set on the updater response"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    auto r = read_feed(c.status, c.body, "linux", "x86_64", "1.0.51");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.message);
  }
}

TEST(SemVer, Ordering) {
  const std::pair<const char*, const char*> ascending[] = {
      {"1.0.51", "1.0.52"},
      {"1.0.9", "1.0.10"},
      {"1.9.0", "1.10.0"},
      {"0.9.9", "1.0.0"},
      {"1.0.0-rc.1", "1.0.0"},
      {"1.0.0-alpha", "1.0.0-alpha.1"},
      {"1.0.0-alpha.2", "1.0.0-alpha.10"},
      {"1.0.0-2", "1.0.0-alpha"},
      {"1.0.0-alpha.beta", "1.0.0-beta"},
  };
  // Compared in both directions, so a compare() that gives the same sign whatever the order of its
  // arguments fails. The pairs cover numeric parts (9 before 10), a pre-release before its
  // release, a shorter pre-release before a longer one, and numbers before words.
  for (auto [lo, hi] : ascending) {
    SCOPED_TRACE(std::string(lo) + " < " + hi);
    EXPECT_LT(compare(*SemVer::parse(lo), *SemVer::parse(hi)), 0);
    EXPECT_GT(compare(*SemVer::parse(hi), *SemVer::parse(lo)), 0);
  }
  // A leading "v" and build metadata carry no weight in the order.
  EXPECT_EQ(compare(*SemVer::parse("v1.0.52"), *SemVer::parse("1.0.52+build.7")), 0);
  for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.x", "1.0.0-", "1.0.0-a..b",
                          "1.0.0-01", " 1.0.0", "1.0.0+"})
    EXPECT_FALSE(SemVer::parse(bad)) << bad;
}

// `dev` is the expected result with loopback HTTP allowed, `release` the one without. Loopback
// covers other 127.x addresses, localhost and ::1, but the host must match as a whole:
// 127.0.0.1.evil.example merely starts like one. A user name in the address is refused even with
// https.
TEST(UrlPolicy, HttpsAlwaysPlainHttpOnlyToLoopbackWhenAllowed) {
  struct Case {
    const char* url;
    bool dev, release;
  };
  const Case cases[] = {
      {"https://updates.example/x", true, true},
      {"HTTPS://updates.example:8443/x", true, true},
      {"http://127.0.0.1:8787/api/updates", true, false},
      {"http://127.1.2.3/x", true, false},
      {"http://localhost:1/x", true, false},
      {"http://[::1]:8787/x", true, false},
      {"http://updates.example/x", false, false},
      {"http://127.0.0.1.evil.example/x", false, false},
      {"http://user@127.0.0.1/x", false, false},
      {"https://user:pw@updates.example/x", false, false},
      {"file:///etc/passwd", false, false},
      {"ftp://127.0.0.1/x", false, false},
      {"https://exa mple/x", false, false},
      {"127.0.0.1/x", false, false},
      {"https:///x", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(bool(platform::check_url_allowed(c.url, true)), c.dev);
    EXPECT_EQ(bool(platform::check_url_allowed(c.url, false)), c.release);
  }
}

}  // namespace
}  // namespace tarnwick::update
