/*
 * Drives the updater end to end against a loopback HTTP server and a temporary folder that plays
 * the user's machine. A test publishes a release into the fixture's `feed` and `package`; the
 * server answers from both, and an Updater built from `config()` checks, downloads and installs
 * over a small script in place of the launcher. Results are judged by the files left on disk, the
 * error text and how often the package was requested. Publishing has to come before checking, and
 * install needs the id that check gave out. The release stamp and the rollback notice are tested
 * directly, without a server.
 */
#include "update/updater.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "update/release_stamp.hpp"
#include "update/test_support.hpp"

namespace tarnwick::update {
namespace {

using namespace testing;
using Json = nlohmann::json;

// A feed announcing one release at a time and the package it points at, on loopback.
class UpdaterTest : public ::testing::Test {
 protected:
  // Key pairs are made once for the suite and shared, since no test changes them.
  static void SetUpTestSuite() {
    current_ = new MinisignKey(MinisignKey::generate());
    next_ = new MinisignKey(MinisignKey::generate());
    unknown_ = new MinisignKey(MinisignKey::generate());
  }
  static void TearDownTestSuite() {
    delete current_;
    delete next_;
    delete unknown_;
  }
  void SetUp() override {
    dir = TempHome::dir("updater");
    fs::create_directories(dir / "app");
    // The script stands for the installed launcher; a test that finds it unchanged knows that
    // nothing was installed.
    write_file(dir / "app" / "tarnwick", "#!/bin/sh\necho 1.0.51\n");
    server = std::make_unique<LoopbackServer>([this](const Exchange& ex) {
      std::lock_guard lock(m);
      if (ex.path.starts_with("/feed/")) {
        // A null feed answers 204, which check() has to report as success without an update.
        // `feed` is null until something is published.
        if (feed.is_null()) return ex.respond(204, "");
        return ex.respond(200, feed.dump());
      }
      ex.respond(200, package, "application/octet-stream");
    });
  }
  // Announces `version` with the package signed by `key` with `trusted_comment`.
  void publish(const std::string& version, const MinisignKey& key,
               const std::string& trusted_comment) {
    // Held until package and feed are both replaced, so no request is answered from a half-changed
    // release.
    std::lock_guard lock(m);
    package = "#!/bin/sh\necho " + version + "\n";
    // The key signs a file, so the package goes to disk before the feed entry is built.
    write_file(dir / "source", package);
    feed = Json{{"version", version},
                {"url", server->base() + "/pkg"},
                {"signature", key.sign(dir / "source", false, trusted_comment)}};
  }
  // The ordinary release: signed by the current key, with a comment that names the announced
  // version.
  void publish(const std::string& version) {
    publish(version, *current_, release_stamp_text(version, "source", 1767225600));
  }
  // A launcher at 1.0.51 in the middle of a key rotation, with both keys set.
  // `require_signed_version` keeps its default of true, and `state_dir` stays empty, so no version
  // is withheld unless a test names a folder with a rollback record.
  UpdaterConfig config() const {
    UpdaterConfig c;
    c.feed_url_template = server->base() + "/feed/{{target}}/{{arch}}/{{current_version}}";
    c.public_key_base64 = current_->public_setting();
    c.next_public_key_base64 = next_->public_setting();
    c.current_version = "1.0.51";
    c.target = "linux";
    c.download_dir = dir / "downloads";
    c.executable = dir / "app" / "tarnwick";
    c.http.allow_loopback_http = true;
    return c;
  }
  // Feed requests use other paths and are not counted. A count that stays the same across a cycle
  // means the kept package was used or the release was refused first.
  size_t package_requests() {
    auto paths = server->paths();
    return size_t(std::count(paths.begin(), paths.end(), "/pkg"));
  }
  // Sorted because directory iteration has no fixed order. A folder that does not exist gives the
  // same empty list as one with nothing in it.
  std::vector<std::string> downloads() const {
    std::vector<std::string> names;
    if (!fs::exists(dir / "downloads")) return names;
    for (auto& e : fs::directory_iterator(dir / "downloads"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // One whole cycle as the interface runs it: check, download; the events it saw.
  Result<uint64_t> cycle(Updater& updater, std::vector<std::string>* events = nullptr) {
    auto found = updater.check();
    if (!found) return Result<uint64_t>::fail(found.error());
    // No update counts as a failure here, so a test that asserts a cycle also proves that a
    // release was offered.
    if (!found->has_value()) return Result<uint64_t>::fail("up-to-date");
    DownloadEvents sink;
    // An unknown length is recorded as `started 0`.
    sink.started = [&](std::optional<uint64_t> l) {
      if (events) events->push_back("started " + std::to_string(l.value_or(0)));
    };
    // `n` is the size of one chunk, not a running total.
    sink.progress = [&](uint64_t n) {
      if (events) events->push_back(std::to_string(n));
    };
    sink.finished = [&] {
      if (events) events->push_back("finished");
    };
    if (auto done = updater.download((*found)->id, sink); !done)
      return Result<uint64_t>::fail(done.error());
    return Result<uint64_t>::ok((*found)->id);
  }

  static MinisignKey* current_;
  static MinisignKey* next_;
  static MinisignKey* unknown_;
  fs::path dir;
  std::mutex m;
  Json feed;
  std::string package;
  // Declared last and so destroyed first: its handler uses `m`, `feed` and `package`, which must
  // outlive it.
  std::unique_ptr<LoopbackServer> server;
};
MinisignKey* UpdaterTest::current_ = nullptr;
MinisignKey* UpdaterTest::next_ = nullptr;
MinisignKey* UpdaterTest::unknown_ = nullptr;

// Which signatures a launcher takes: by the key their key id names, and only for the release
// their signed comment names. Every refusal happens before a byte of the package is fetched,
// and says "signature", so the player reads "La signature de la mise à jour ne correspond pas
// au fichier publié." / "The update signature does not match the published file.".
TEST_F(UpdaterTest, SignaturesAreTakenOnlyFromTrustedKeysForTheReleaseTheyName) {
  const std::string stamp_52 = release_stamp_text("1.0.52", "source", 1767225600);
  struct Case {
    const char* name;
    const MinisignKey* signer;
    std::string announced;
    std::string comment;
    // Becomes `require_signed_version`. With false, a signed comment without a version is
    // accepted.
    bool release_rules;
    const char* refusal;  // nullptr: installed
  };
  // The two cases without a version differ only in `release_rules`, which turns the refusal into
  // an installation. The replayed release is signed by the current key, so the refusal has to come
  // from comparing 1.0.50 in the comment with 9.9.9 in the feed.
  const std::vector<Case> cases = {
      {"current key", current_, "1.0.52", stamp_52, true, nullptr},
      {"next key of a rotation", next_, "1.0.52", stamp_52, true, nullptr},
      {"unknown key", unknown_, "1.0.52", stamp_52, true,
       "the update signature was made with another key"},
      {"no version in the signed comment, release build", current_, "1.0.52",
       "timestamp:1767225600\tfile:source", true, "the update signature names no version"},
      {"no version in the signed comment, test build", current_, "1.0.52",
       "timestamp:1767225600\tfile:source", false, nullptr},
      {"an old release replayed as a newer one", current_, "9.9.9",
       release_stamp_text("1.0.50", "tarnwick-1.0.50-linux-x86_64", 1760000000), true,
       "the update signature is for version 1.0.50, not the 9.9.9 the feed announced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An accepted case leaves its own package as the launcher, which would break the unchanged
    // check of a refused case after it.
    write_file(dir / "app" / "tarnwick", "#!/bin/sh\necho 1.0.51\n");
    fs::remove_all(dir / "downloads");
    publish(c.announced, *c.signer, c.comment);
    // The server's list of paths runs on through all cases, so a refusal is measured against the
    // count just before its cycle.
    const size_t fetched_before = package_requests();
    UpdaterConfig cfg = config();
    cfg.require_signed_version = c.release_rules;
    Updater updater(cfg);
    auto id = cycle(updater);
    if (!c.refusal) {
      ASSERT_TRUE(id) << id.error();
      auto installed = updater.install(*id);
      ASSERT_TRUE(installed) << installed.error();
      EXPECT_EQ(read_file(dir / "app" / "tarnwick"), package);
      continue;
    }
    // cycle hands on the error of whichever step refused, check or download.
    ASSERT_FALSE(id);
    EXPECT_NE(id.error().find(c.refusal), std::string::npos) << id.error();
    EXPECT_EQ(package_requests(), fetched_before) << "the package was fetched";
    EXPECT_EQ(read_file(dir / "app" / "tarnwick"), "#!/bin/sh\necho 1.0.51\n");
  }
}

TEST(ReleaseStamp, OneFormatReadBackAndJudged) {
  const auto stamp = read_release_stamp(release_stamp_text("1.0.52", "tarnwick-1.0.52", 17));
  EXPECT_EQ(stamp.version, "1.0.52");
  EXPECT_EQ(stamp.file, "tarnwick-1.0.52");
  EXPECT_EQ(stamp.timestamp, "17");
  // A comment without a version field still reads back, with the version left empty; the bare word
  // `hashed` does not disturb it.
  EXPECT_EQ(read_release_stamp("timestamp:17\tfile:x\thashed").version, std::nullopt);
  // The braces give the announced version, then the running one. A stamp for 1.0.52 passes over
  // 1.0.51, is refused when 1.0.52 already runs, and is refused when the feed announced 1.0.53.
  EXPECT_TRUE(check_release_stamp(stamp, {"1.0.52", "1.0.51", true}));
  auto older = check_release_stamp(stamp, {"1.0.52", "1.0.52", true});
  ASSERT_FALSE(older);
  EXPECT_NE(older.error().find("not newer than the running 1.0.52"), std::string::npos);
  EXPECT_FALSE(check_release_stamp(stamp, {"1.0.53", "1.0.51", true}));
}

TEST_F(UpdaterTest, AVerifiedPackageOutlivesTheProcessAndIsNotDownloadedAgain) {
  publish("1.0.52");
  {
    // The ids live in this object and end with it; the second Updater has only the folder to go
    // by.
    Updater first(config());
    ASSERT_TRUE(cycle(first));
  }  // the page reloads, or the launcher is closed and started again
  EXPECT_EQ(package_requests(), 1u);
  Updater second(config());
  std::vector<std::string> events;
  auto id = cycle(second, &events);
  ASSERT_TRUE(id) << id.error();
  EXPECT_EQ(package_requests(), 1u);
  const std::string size = std::to_string(package.size());
  // A kept package reports the same events as a download, in a single chunk: the script for 1.0.52
  // is 22 bytes, so the list is `started 22`, `22`, `finished`.
  EXPECT_EQ(events, (std::vector<std::string>{"started " + size, size, "finished"}));
  auto installed = second.install(*id);
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_EQ(read_file(dir / "app" / "tarnwick"), package);
  EXPECT_EQ(downloads(), std::vector<std::string>{});
}

TEST_F(UpdaterTest, AKeptPackageChangedOnDiskIsNeverInstalledAndIsFetchedAgain) {
  publish("1.0.52");
  Updater updater(config());
  auto id = cycle(updater);
  ASSERT_TRUE(id) << id.error();
  const fs::path kept = updater.package_path("1.0.52");
  // Changed after the download was verified, so only the second verification, inside install(),
  // can notice it.
  write_file(kept, "#!/bin/sh\necho changed on disk\n");
  auto refused = updater.install(*id);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("signature does not match"), std::string::npos) << refused.error();
  EXPECT_EQ(read_file(dir / "app" / "tarnwick"), "#!/bin/sh\necho 1.0.51\n");

  Updater next_start(config());
  ASSERT_TRUE(cycle(next_start));
  // The count goes from 1 to 2: the altered file does not pass for a kept package, and the fetched
  // one replaces it.
  EXPECT_EQ(package_requests(), 2u);
  EXPECT_EQ(read_file(kept), package);
}

TEST_F(UpdaterTest, ANewerReleaseOrNoneRemovesTheKeptPackage) {
  publish("1.0.52");
  ASSERT_TRUE(cycle(*std::make_unique<Updater>(config())));
  EXPECT_EQ(downloads(), (std::vector<std::string>{"tarnwick-1.0.52-linux-x86_64",
                                                   "tarnwick-1.0.52-linux-x86_64.release.json"}));
  publish("1.0.53");
  Updater updater(config());
  // check() alone clears the folder; the package of 1.0.52 goes before anything of 1.0.53 is
  // fetched.
  ASSERT_TRUE(updater.check());
  EXPECT_EQ(downloads(), std::vector<std::string>{});

  ASSERT_TRUE(cycle(updater));
  {
    // The block ends the lock before check(), whose feed request needs the same mutex in the
    // handler.
    std::lock_guard lock(m);
    feed = nullptr;  // withdrawn, or installed by other means
  }
  ASSERT_TRUE(updater.check());
  EXPECT_EQ(downloads(), std::vector<std::string>{});
}

TEST_F(UpdaterTest, WithoutAPrivateFolderNothingIsDownloaded) {
  // The launcher's own settings: no cache folder named, and no shared folder instead.
  const std::string home = std::getenv("HOME"), cache = std::getenv("XDG_CACHE_HOME");
  ::unsetenv("HOME");
  ::unsetenv("XDG_CACHE_HOME");
  // Only this call sees the variables missing; they are restored before the first expectation.
  const auto defaults = default_updater_config("1.0.51");
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  EXPECT_TRUE(defaults.download_dir.empty()) << defaults.download_dir;
  EXPECT_EQ(default_updater_config("1.0.51").download_dir,
            fs::path(cache) / "com.ostrelyn.launcher" / "updates");

  publish("1.0.52");
  UpdaterConfig cfg = config();
  cfg.download_dir.clear();
  Updater updater(cfg);
  auto refused = cycle(updater);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("no private folder for the update download"), std::string::npos)
      << refused.error();
  EXPECT_EQ(package_requests(), 0u);
}

TEST_F(UpdaterTest, TheDownloadFolderIsTheUsersAlone) {
  publish("1.0.52");
  Updater updater(config());
  ASSERT_TRUE(cycle(updater));
  // The mask drops the set-id and sticky bits, leaving the plain mode to compare with 0700.
  EXPECT_EQ(fs::status(dir / "downloads").permissions() & fs::perms::all, fs::perms::owner_all);
}

// A version undone because it could not start here is never offered again; a newer one is.
TEST_F(UpdaterTest, AVersionRolledBackIsNotOfferedAgain) {
  auto c = config();
  c.state_dir = dir / "state";
  fs::create_directories(c.state_dir);
  // `told` is already true and the version is still withheld: the flag concerns the notice, not
  // the offer.
  write_file(rollback_record_path(c.state_dir), R"({"version":"1.0.52","told":true})");
  Updater updater(c);
  const std::vector<std::pair<std::string, bool>> announced = {{"1.0.52", false}, {"1.0.53", true}};
  for (const auto& [version, offered] : announced) {
    SCOPED_TRACE(version);
    publish(version);
    auto found = updater.check();
    ASSERT_TRUE(found) << found.error();
    // A withheld version looks like no update at all, not like an error.
    ASSERT_EQ(found->has_value(), offered);
    if (offered) {
      EXPECT_EQ((*found)->release.version, version);
    }
  }
}

// The notice of a rollback is given once per rollback.
TEST(RollbackRecord, ItsNoticeIsGivenOnce) {
  const auto state = TempHome::dir("rollback-record");
  EXPECT_EQ(take_rollback_notice(state), std::nullopt);
  write_file(rollback_record_path(state), R"({"version":"1.0.52","told":false})");
  EXPECT_EQ(take_rollback_notice(state), "1.0.52");
  EXPECT_EQ(take_rollback_notice(state), std::nullopt);
  // Taking the notice leaves the version in the record, so it stays withheld afterwards.
  EXPECT_EQ(rolled_back_version(state), "1.0.52");
}

}  // namespace
}  // namespace tarnwick::update
