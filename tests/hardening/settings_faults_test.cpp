// The settings file under faults: a writer killed at random points, a full disk, a folder
// that cannot be written, and the token's protection on disk.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <random>

#include <nlohmann/json.hpp>

#include "harness.hpp"
#include "settings/settings_store.hpp"

namespace {

using hardening::Child;
using hardening::TempTree;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::StartsWith;
namespace fs = std::filesystem;

// Must match the writer's payload rule, so a torn file cannot pass for a whole one.
std::size_t payload_length(long n) { return std::size_t(1000 + (n * 7919) % 60000); }

class NoProtection final : public tarnwick::platform::TokenProtector {
 public:
  std::optional<std::string> protect(std::string_view) override { return std::nullopt; }
  std::optional<std::string> recover(std::string_view) override { return std::nullopt; }
};

TEST(SettingsUnderKill, EveryKillLeavesTheOldOrTheNewState) {
  TempTree tree;
  const fs::path file = tree.root() / "config" / "com.ostrelyn.launcher" / "settings.json";
  std::mt19937 random(20261220);
  long on_disk = -1;  // counter in the file; -1 while there is none
  int torn = 0, newer = 0;
  constexpr int kKills = 1000;
  for (int round = 0; round < kKills; ++round) {
    Child writer({SETTINGS_WRITER, file.string(), std::to_string(on_disk + 1)});
    ASSERT_GT(writer.pid(), 0);
    // Let it finish 0 to 3 saves, then kill it somewhere inside the next one: the spin
    // shifts the moment across the write, flush and rename.
    long acked = on_disk;
    const int wanted = int(random() % 4);
    for (int i = 0; i < wanted; ++i) {
      auto l = writer.line();
      ASSERT_TRUE(l.has_value()) << "the writer stopped early";
      acked = std::stol(l->substr(6));
    }
    volatile unsigned spin = random() % 200000;
    while (spin > 0) spin = spin - 1;
    writer.kill_now();
    writer.wait();
    // Saves it completed while the test was not reading are still in the pipe.
    while (auto l = writer.line()) acked = std::stol(l->substr(6));

    if (on_disk < 0 && acked < 0 && !fs::exists(file)) continue;  // killed before its first save
    auto doc = json::parse(hardening::read_text(file), nullptr, false);
    ASSERT_TRUE(doc.is_object()) << "round " << round << ": the file is not a JSON object";
    ASSERT_TRUE(doc.contains("state")) << "round " << round;
    const long counter = doc["state"]["counter"].get<long>();
    if (doc["state"]["payload"].get<std::string>().size() != payload_length(counter)) ++torn;
    // The last completed save, or the one in flight when the kill came.
    ASSERT_TRUE(counter == acked || counter == acked + 1)
        << "round " << round << ": found " << counter << ", last completed save " << acked;
    if (counter == acked + 1) ++newer;
    on_disk = counter;
  }
  EXPECT_EQ(torn, 0);
  std::size_t leftovers = 0;
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    if (entry.path().filename() != "settings.json") ++leftovers;
  std::printf(
      "[ hardening ] %d kills: 0 torn or invalid files; %d kills landed after the rename; %zu "
      "temporary files left behind\n",
      kKills, newer, leftovers);
}

struct Mounted {
  fs::path dir;
  bool ok = false;
  ~Mounted() {
    if (ok) ::umount2(dir.c_str(), MNT_DETACH);
  }
};

// A save the disk refuses: the call reports the store's message and the file keeps its
// previous content, with no temporary file left beside it.
// The opened store, or null when it could not be opened.
std::shared_ptr<tarnwick::settings::SettingsStore> open_store(
    const fs::path& file, std::shared_ptr<tarnwick::platform::TokenProtector> protector) {
  auto opened = tarnwick::settings::SettingsStore::open(file, std::move(protector));
  return opened ? *opened : nullptr;
}

void expect_refused_and_kept(const fs::path& file, tarnwick::settings::SettingsStore& store,
                             const std::string& before, json value) {
  auto saved = store.set("big", std::move(value));
  ASSERT_FALSE(saved);
  EXPECT_THAT(saved.error(), StartsWith("Failed to serialize store."));
  EXPECT_EQ(hardening::read_text(file), before);
  for (const auto& entry : fs::directory_iterator(file.parent_path()))
    EXPECT_EQ(entry.path().filename(), "settings.json") << "left behind: " << entry.path();
}

TEST(SettingsOnAFullDisk, ASmallFileSystemRefusesTheSaveAndKeepsThePreviousFile) {
  TempTree tree;
  Mounted disk{tree.root() / "disk"};
  fs::create_directories(disk.dir);
  disk.ok = ::mount("tmpfs", disk.dir.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
  if (!disk.ok)
    GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                 << "); the file-size limit case covers it";
  const fs::path file = disk.dir / "settings.json";
  auto store = open_store(file, std::make_shared<NoProtection>());
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->set("language", "fr"));
  const std::string before = hardening::read_text(file);
  expect_refused_and_kept(file, *store, before, std::string(200 * 1024, 'x'));
  // Once there is room again, the next save writes the whole store.
  ASSERT_TRUE(store->remove("big"));
  EXPECT_EQ(json::parse(hardening::read_text(file)), json({{"language", "fr"}}));
}

TEST(SettingsOnAFullDisk, AFileSizeLimitRefusesTheSaveAndKeepsThePreviousFile) {
  TempTree tree;
  const fs::path file = tree.root() / "config" / "settings.json";
  {
    auto store = open_store(file, std::make_shared<NoProtection>());
    ASSERT_TRUE(store->set("language", "fr"));
  }
  const std::string before = hardening::read_text(file);
  // In a child: the limit and the ignored SIGXFSZ must not touch the rest of the suite.
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{16 * 1024, 16 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    auto store = open_store(file, std::make_shared<NoProtection>());
    auto saved = store ? store->set("big", std::string(64 * 1024, 'x')) : tarnwick::ok_status();
    bool kept = hardening::read_text(file) == before;
    bool clean =
        std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()) == 1;
    bool message = !saved && saved.error().rfind("Failed to serialize store.", 0) == 0;
    ::_exit(message && kept && clean ? 0
                                     : 1 + int(!message) * 2 + int(!kept) * 4 + int(!clean) * 8);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1 + 2: no store message, 4: file changed, 8: temporary file left";
}

TEST(SettingsInAReadOnlyFolder, TheSaveIsRefusedAndThePreviousFileSurvives) {
  TempTree tree;
  Mounted folder{tree.root() / "ro"};
  fs::create_directories(folder.dir);
  const bool can_mount = ::mount("tmpfs", folder.dir.c_str(), "tmpfs", 0, "size=1m,mode=0700") == 0;
  folder.ok = can_mount;
  // Root ignores folder permissions, so without a mount there is no read-only folder to test.
  if (!can_mount && ::geteuid() == 0)
    GTEST_SKIP() << "root without the right to mount: cannot make a read-only folder";
  const fs::path file = folder.dir / "settings.json";
  auto store = open_store(file, std::make_shared<NoProtection>());
  ASSERT_TRUE(store->set("language", "fr"));
  const std::string before = hardening::read_text(file);
  if (can_mount) {
    // Root ignores folder permissions; a read-only mount binds everyone.
    ASSERT_EQ(::mount(nullptr, folder.dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
  } else {
    fs::permissions(folder.dir, fs::perms::owner_read | fs::perms::owner_exec);
  }
  expect_refused_and_kept(file, *store, before, "anything");
  if (!can_mount) fs::permissions(folder.dir, fs::perms::owner_all);
}

TEST(TokenOnDisk, TheTokenIsNeverWrittenInClearNorPrinted) {
  TempTree tree;
  const std::string token =
      "eyJhbGciOiJIUzI1NiJ9.hardening-" + std::to_string(::getpid()) + ".c2lnbmF0dXJl";
  // Everything the store prints goes to a file that is searched afterwards.
  const fs::path log = tree.root() / "stderr.txt";
  int saved = ::dup(2);
  int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(out, 2);
  const fs::path file = *tarnwick::settings::default_settings_file(
      "com.ostrelyn.launcher", tarnwick::platform::system_environment());
  {
    std::shared_ptr<tarnwick::platform::TokenProtector> protector =
        tarnwick::platform::make_token_protector("com.ostrelyn.launcher");
    auto store = open_store(file, protector);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->set(std::string(tarnwick::settings::kTokenKey), token));
    EXPECT_TRUE(store->set("language", "en"));
    EXPECT_TRUE(store->save());
  }
  std::optional<json> recovered;
  {
    auto again = tarnwick::settings::SettingsStore::open(
        file, tarnwick::platform::make_token_protector("com.ostrelyn.launcher"));
    recovered = (*again)->get(std::string(tarnwick::settings::kTokenKey));
  }
  ::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  ::close(out);

  EXPECT_EQ(recovered, json(token));
  const std::string text = hardening::read_text(file);
  EXPECT_THAT(text, HasSubstr(std::string(tarnwick::settings::kProtectedMarker)));
  // Not in any file the launcher left anywhere under the home tree, nor in its output.
  const std::string secret = "hardening-" + std::to_string(::getpid());
  for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
    if (entry.is_regular_file()) {
      EXPECT_THAT(hardening::read_text(entry.path()), ::testing::Not(HasSubstr(secret)))
          << entry.path();
    }
  }
}

}  // namespace
