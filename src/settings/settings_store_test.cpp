// POSIX only: these tests fork writers and point XDG folders at temporary homes.
#ifndef _WIN32
#include "settings/settings_store.hpp"

#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lib/testing/process_harness.hpp"
#include "platform/token_protector.hpp"

namespace tarnwick::settings {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kApp = "com.ostrelyn.launcher";

// Gives each test its own temporary home. Each call to open() builds a new store from the file, so
// calling it twice stands for a restart and whatever the second store returns has come through the
// disk.
class SettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { home.apply_to_this_process(); }

  fs::path file() const { return home.config() / kApp / "settings.json"; }
  std::shared_ptr<platform::TokenProtector> protector() {
    return platform::make_token_protector(kApp);
  }
  std::shared_ptr<SettingsStore> open() {
    auto opened = SettingsStore::open(file(), protector());
    EXPECT_TRUE(opened) << opened.error();
    return opened ? *opened : nullptr;
  }
  std::string on_disk() const { return testing::read_text(file()).value_or(""); }

  tarnwick::testing::TempHome home;
};

TEST_F(SettingsStoreTest, KeepsAnAbsentKeyApartFromAStoredNullAcrossRestarts) {
  auto store = open();
  EXPECT_EQ(store->get("gamePath"), std::nullopt);
  EXPECT_FALSE(fs::exists(file().parent_path())) << "nothing is written before the first change";

  const std::pair<const char*, Json> values[] = {
      {"pendingEmailVerification", nullptr},
      {"rulesRead", true},
      {"recruitmentDraft:42", {{"answers", {{"q1", "oui"}}}, {"updatedAt", 1.5e12}}},
      {"count", 3},
  };
  for (const auto& [k, v] : values) ASSERT_TRUE(store->set(k, v));
  ASSERT_TRUE(store->remove("never-there"));

  auto reopened = open();
  for (const auto& [k, v] : values) {
    auto got = reopened->get(k);
    // A stored null comes back as an optional holding a JSON null, so has_value() is what tells it
    // from an absent key.
    ASSERT_TRUE(got.has_value()) << k;
    EXPECT_EQ(*got, v) << k;
  }
  EXPECT_EQ(reopened->get("never-there"), std::nullopt);
  ASSERT_TRUE(reopened->remove("pendingEmailVerification"));
  EXPECT_EQ(open()->get("pendingEmailVerification"), std::nullopt);
  EXPECT_EQ(fs::status(file()).permissions() & (fs::perms::group_all | fs::perms::others_all),
            fs::perms::none);
}

TEST_F(SettingsStoreTest, RejectsADamagedFileUntilItIsFixed) {
  fs::create_directories(file().parent_path());
  // One access object serves the whole loop: a failed open is not kept, so each store() call reads
  // the file as it is by then.
  SettingsAccess access(file(), [this] { return protector(); });
  // Cut short, empty, valid JSON that is not an object, and an object followed by more text must
  // all be refused.
  for (const char* damaged :
       {"{\"gamePath\": ", "", "[1, 2]", "42", "\"text\"", "null", "{\"a\":1} trailing"}) {
    { std::ofstream(file()) << damaged; }
    auto opened = access.store();
    EXPECT_FALSE(opened) << damaged;
    EXPECT_THAT(opened.error(), StartsWith("Failed to deserialize store.")) << damaged;
    EXPECT_EQ(on_disk(), damaged) << "the store never repairs or deletes the file";
  }
  { std::ofstream(file()) << R"({"gamePath": "/games/nanos"})"; }
  auto opened = access.store();
  ASSERT_TRUE(opened) << opened.error();
  EXPECT_EQ((*opened)->get("gamePath"), Json("/games/nanos"));
  // Compares the shared pointers, so this holds only for the same store object and not for an
  // equal copy.
  EXPECT_EQ(*access.store(), *opened) << "once open, the same store is handed back";
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheChangeInMemoryAndSaysSo) {
  fs::path blocked = home.root() / "blocked";
  { std::ofstream(blocked) << "a file where the folder should be"; }
  // Opening succeeds because no settings file is found there, which counts as an empty store; the
  // trouble shows only when set() needs the folder.
  auto opened = SettingsStore::open(blocked / "settings.json", protector());
  ASSERT_TRUE(opened);
  auto err = (*opened)->set("gamePath", "/games");
  ASSERT_FALSE(err);
  EXPECT_THAT(err.error(), StartsWith("Failed to serialize store."));
  EXPECT_EQ((*opened)->get("gamePath"), Json("/games"));
}

TEST_F(SettingsStoreTest, NeverWritesTheSessionTokenInClear) {
  const std::string token = "eyJhbGciOiJIUzI1NiJ9.session-token-4711";
  ASSERT_TRUE(open()->set("authToken", token));
  EXPECT_THAT(on_disk(), ::testing::Not(HasSubstr("session-token-4711")));
  EXPECT_THAT(on_disk(), HasSubstr(std::string(kProtectedMarker)));
  EXPECT_EQ(open()->get("authToken"), Json(token));
}

TEST_F(SettingsStoreTest, WithoutAnyProtectionKeyTheTokenStaysOutOfTheFile) {
  // No Secret Service, and the key file cannot be created: its folder is a plain file.
  fs::path blocked = home.root() / "data-is-a-file";
  { std::ofstream(blocked) << "x"; }
  ::setenv("XDG_DATA_HOME", blocked.c_str(), 1);
  auto store = open();
  // The token itself changed, so leaving it out of the file is this call's failure. The gamePath
  // change below leaves out the same token and still succeeds.
  auto err = store->set("authToken", "token-without-a-key");
  ASSERT_FALSE(err);
  EXPECT_THAT(err.error(), StartsWith("Failed to serialize store."));
  EXPECT_TRUE(store->set("gamePath", "/games")) << "the rest of the store is still saved";
  EXPECT_THAT(on_disk(), ::testing::Not(HasSubstr("authToken")));
  EXPECT_THAT(on_disk(), HasSubstr("/games"));
  EXPECT_EQ(store->get("authToken"), Json("token-without-a-key"));
}

TEST_F(SettingsStoreTest, ATokenSealedUnderAnotherKeyOrDamagedReadsAsAbsent) {
  ASSERT_TRUE(open()->set("authToken", "secret-of-the-first-user"));
  ASSERT_TRUE(open()->set("gamePath", "/games"));
  std::string sealed = on_disk();

  // The same file read by another user: another data folder, so another key.
  tarnwick::testing::TempHome other;
  // Switches the process to the other home, so the protector made below works with that home's
  // key. file() still points into the first home.
  other.apply_to_this_process();
  fs::path copy = other.config() / kApp / "settings.json";
  fs::create_directories(copy.parent_path());
  { std::ofstream(copy) << sealed; }
  auto elsewhere = SettingsStore::open(copy, platform::make_token_protector(kApp));
  ASSERT_TRUE(elsewhere) << elsewhere.error();
  EXPECT_EQ((*elsewhere)->get("authToken"), std::nullopt);
  EXPECT_EQ((*elsewhere)->get("gamePath"), Json("/games"));

  // A damaged protected text reads as absent as well.
  for (const char* damaged :
       {"tarnwick-protected:v1:", "tarnwick-protected:v1:AAAA", "tarnwick-protected:v1:%%%"}) {
    { std::ofstream(copy) << Json{{"authToken", damaged}}.dump(); }
    // Nothing follows the first marker, "AAAA" decodes to three zero bytes, and "%%%" is not
    // Base64 since its length is no multiple of 4. None of them stops the store from opening.
    auto opened = SettingsStore::open(copy, platform::make_token_protector(kApp));
    ASSERT_TRUE(opened);
    EXPECT_EQ((*opened)->get("authToken"), std::nullopt) << damaged;
  }
}

// The older token lacks kProtectedMarker and is therefore taken as clear text. Writing any key
// rewrites the whole store, so changing gamePath is enough to protect it.
TEST_F(SettingsStoreTest, AClearTokenFromAnOlderFileIsReadAndProtectedAtTheNextWrite) {
  fs::create_directories(file().parent_path());
  { std::ofstream(file()) << R"({"authToken": "older-clear-token", "rulesRead": true})"; }
  auto store = open();
  EXPECT_EQ(store->get("authToken"), Json("older-clear-token"));
  EXPECT_THAT(on_disk(), HasSubstr("older-clear-token")) << "reading never changes the file";
  ASSERT_TRUE(store->set("gamePath", "/games"));
  EXPECT_THAT(on_disk(), ::testing::Not(HasSubstr("older-clear-token")));
  EXPECT_EQ(open()->get("authToken"), Json("older-clear-token"));
}

TEST_F(SettingsStoreTest, AWriterKilledAtAnyMomentLeavesAWholeFile) {
  // Each child writes ever-growing states until it is killed; whatever moment the kill
  // lands on, the file must parse and hold one complete state.
  for (int round = 0; round < 5; ++round) {
    // The child sends one byte after each finished set(), so the parent can let at least 3, 8, 13,
    // 18 and then 23 saves go by before it kills.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit or by the kill, so it never runs on into the parent's checks or
    // the rest of the test program.
    if (child == 0) {
      ::close(pipe_fds[0]);
      auto opened = SettingsStore::open(file(), nullptr);
      if (!opened) ::_exit(2);
      for (int i = 0;; ++i) {
        // Both the length and the letter follow from n: for 10 the fill is 20000 + 3 * 9000 =
        // 47000 times 'k'. A mix of two saves would break that link.
        if (!(*opened)->set("state", {{"n", i},
                                      {"fill", std::string(20000 + (i % 7) * 9000,
                                                           static_cast<char>('a' + i % 26))}}))
          ::_exit(3);
        char c = 1;
        if (::write(pipe_fds[1], &c, 1) != 1) ::_exit(4);
      }
    }
    ::close(pipe_fds[1]);
    char buffer[64];
    int writes = 0;
    while (writes < 3 + round * 5) {
      // One read can return several bytes, hence the sum. The parent has closed its writing end,
      // so a child that ends early gives 0 here instead of blocking for ever.
      ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
      ASSERT_GT(n, 0) << "the writer stopped";
      writes += static_cast<int>(n);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(pipe_fds[0]);

    auto opened = SettingsStore::open(file(), nullptr);
    ASSERT_TRUE(opened) << opened.error();
    auto state = (*opened)->get("state");
    ASSERT_TRUE(state.has_value());
    int n = (*state)["n"].get<int>();
    EXPECT_EQ((*state)["fill"], std::string(20000 + (n % 7) * 9000, 'a' + n % 26));
  }
}

TEST_F(SettingsStoreTest, OpeningClearsOnlyTheTemporariesWhoseWriterIsGone) {
  ASSERT_TRUE((*SettingsStore::open(file(), nullptr))->set("gamePath", "/games/nanos"));
  const auto folder = file().parent_path();
  // Builds a name such as ".settings.json.1234.Ab12Cd", where the number is the process id of the
  // writer.
  const auto temporary = [&](const std::string& suffix) {
    return folder / ("." + file().filename().string() + "." + suffix);
  };
  // A writer that ended: its id is free once it has been waited for.
  pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // A writer that still runs (another launcher in the middle of a save).
  pid_t saving = ::fork();
  ASSERT_GE(saving, 0);
  if (saving == 0) {
    ::pause();
    ::_exit(0);
  }
  // Pairs each path with whether it must survive the opening. This test's own process id counts as
  // a running writer, and notes.txt does not have the form of a temporary.
  const std::pair<fs::path, bool> cases[] = {
      {temporary(std::to_string(gone) + ".Ab12Cd"), false},
      {temporary(std::to_string(saving) + ".Ef34Gh"), true},
      {temporary(std::to_string(::getpid()) + ".Ij56Kl"), true},
      {temporary("Ab12Cd"), false},  // no writer named: nobody can still be writing it
      {folder / "notes.txt", true},
  };
  for (const auto& [path, kept] : cases) std::ofstream(path) << "{\"half\":";

  // The kill must wait until after this call: opening decides by whether the writer is still
  // running.
  auto opened = SettingsStore::open(file(), nullptr);
  ::kill(saving, SIGKILL);
  ::waitpid(saving, nullptr, 0);
  ASSERT_TRUE(opened) << opened.error();
  for (const auto& [path, kept] : cases) EXPECT_EQ(fs::exists(path), kept) << path;
  EXPECT_EQ((*opened)->get("gamePath"), Json("/games/nanos"));
}

TEST_F(SettingsStoreTest, WithoutAPerUserFolderNothingIsWrittenWhereTheLauncherStarted) {
  const fs::path started_in = home.root() / "started-here";
  fs::create_directories(started_in);
  // The working folder belongs to the whole process, so it is put back before the last check. The
  // checks in between use EXPECT, which does not return early and skip that.
  const fs::path before = fs::current_path();
  fs::current_path(started_in);
  SettingsAccess access(std::nullopt, [this] { return protector(); });
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto opened = access.store();
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.error(), kNoUserFolder);
  }
  access.save_if_open();
  fs::current_path(before);
  EXPECT_TRUE(fs::is_empty(started_in));
}

TEST(SettingsLocation, FollowsXdgConfigHomeWithAHomeFallbackAndNeverTheWorkingFolder) {
  // Answers from a map, so the real environment has no part in the result. A variable set to empty
  // text stays distinct from an unset one, and the cases below use both.
  struct Env : platform::Environment {
    std::map<std::string, std::string> vars;
    std::optional<std::string> get(const std::string& n) const override {
      auto it = vars.find(n);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    }
  };
  // An empty or relative XDG_CONFIG_HOME gives way to HOME/.config, and an empty or relative HOME
  // counts as none. An expected "" stands for no file.
  const std::tuple<std::map<std::string, std::string>, std::string> cases[] = {
      {{{"XDG_CONFIG_HOME", "/x/cfg"}, {"HOME", "/home/p"}},
       "/x/cfg/com.ostrelyn.launcher/settings.json"},
      {{{"HOME", "/home/p"}}, "/home/p/.config/com.ostrelyn.launcher/settings.json"},
      {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/p"}},
       "/home/p/.config/com.ostrelyn.launcher/settings.json"},
      {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/p"}},
       "/home/p/.config/com.ostrelyn.launcher/settings.json"},
      // No per-user folder: no file at all, rather than one in the working folder.
      {std::map<std::string, std::string>{}, ""},
      {{{"HOME", ""}}, ""},
      {{{"HOME", "relative"}}, ""},
      {{{"XDG_CONFIG_HOME", "relative"}}, ""},
  };
  for (const auto& [vars, expected] : cases) {
    Env env;
    env.vars = vars;
    auto file = default_settings_file(kApp, env);
    EXPECT_EQ(file ? file->string() : "", expected);
  }
}

}  // namespace
}  // namespace tarnwick::settings

#endif  // _WIN32
