// The whole update on loopback, in real processes: a headless launcher built as the running
// version checks a local feed, downloads and verifies the package, replaces its own executable
// and restarts into it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "update/first_start.hpp"
#include "update/test_support.hpp"

namespace tarnwick::update {
namespace {

using namespace testing;

class SelfUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    key = MinisignKey::generate();
    dir = TempHome::dir("self-update");
    exe = dir / "app" / "tarnwick";
    fs::create_directories(exe.parent_path());
    fs::copy_file(PROBE_CURRENT, exe);
    fs::permissions(exe, fs::perms(0755));
  }
  void TearDown() override { gate.open(); }

  // Serves the feed for the running version and the package in `chunks` pieces; a feed asked
  // for the new version answers that there is nothing newer.
  std::unique_ptr<LoopbackServer> serve(const std::string& package, size_t chunk,
                                        const std::string& signature) {
    auto server = std::make_unique<LoopbackServer>([this, package, chunk,
                                                    signature](const Exchange& ex) {
      const std::string feed = "/api/updates/launcher/linux/x86_64/";
      if (ex.path == feed + PROBE_CURRENT_VERSION) {
        nlohmann::json release = {
            {"version", PROBE_NEXT_VERSION},
            {"notes", "Corrections"},
            {"pub_date", "2026-12-20T01:00:00Z"},
            {"platforms",
             {{"linux-x86_64", {{"url", base + "/files/tarnwick"}, {"signature", signature}}}}}};
        ex.respond(200, release.dump());
      } else if (ex.path == feed + PROBE_NEXT_VERSION) {
        ex.respond(204, "");
      } else if (ex.path == "/files/tarnwick") {
        stream_in_chunks(ex, package, chunk, /*announce=*/true, &gate);
      } else {
        ex.respond(404, "");
      }
    });
    base = server->base();
    return server;
  }

  // Runs the launcher to its end; every progress line lets the server send the next piece.
  std::vector<std::string> run_launcher(int& status,
                                        std::map<std::string, std::string> extra_env = {}) {
    extra_env.insert({{"TARNWICK_PROBE_FEED",
                       base + "/api/updates/launcher/{{target}}/{{arch}}/{{current_version}}"},
                      {"TARNWICK_PROBE_PUBKEY", key.public_setting()},
                      {"TARNWICK_PROBE_DOWNLOADS", (dir / "downloads").string()}});
    Child child({exe.string()}, extra_env);
    std::vector<std::string> lines;
    while (auto line = child.line()) {
      if (line->starts_with("percent ")) gate.release();
      lines.push_back(*line);
    }
    status = child.wait();
    return lines;
  }

  MinisignKey key;
  fs::path dir, exe;
  std::string base;
  Gate gate;
};

TEST_F(SelfUpdateTest, InstallsAThousandBytePackageAndRestartsIntoIt) {
  std::string package = read_file(TINY_NEXT);
  ASSERT_LE(package.size(), 1000u);
  package.resize(1000, '\0');  // bytes past the program's end are never loaded
  write_file(dir / "package", package);
  auto server = serve(package, 250, key.sign_release(dir / "package", PROBE_NEXT_VERSION));

  int status = -1;
  auto lines = run_launcher(status);
  const std::vector<std::string> expected = {std::string("version ") + PROBE_CURRENT_VERSION,
                                             std::string("found ") + PROBE_NEXT_VERSION,
                                             "started 1000",
                                             "percent 25",
                                             "percent 50",
                                             "percent 75",
                                             "percent 100",
                                             "finished",
                                             "installed",
                                             PROBE_NEXT_VERSION};
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(exe), package);
}

TEST_F(SelfUpdateTest, TheRealNextBuildReplacesTheRunningOneAndFindsNothingNewer) {
  const std::string package = read_file(PROBE_NEXT);
  write_file(dir / "package", package);
  auto server =
      serve(package, 65536, key.sign_release(dir / "package", PROBE_NEXT_VERSION, /*legacy=*/true));

  int status = -1;
  auto lines = run_launcher(status);
  // A package of megabytes arrives in as many reads as the transport makes: the percentages
  // only have to climb to exactly 100.
  std::vector<std::string> steps;
  std::vector<int> percents;
  for (const auto& line : lines) {
    if (line.starts_with("percent ")) percents.push_back(std::stoi(line.substr(8)));
    else steps.push_back(line);
  }
  const std::vector<std::string> expected = {std::string("version ") + PROBE_CURRENT_VERSION,
                                             std::string("found ") + PROBE_NEXT_VERSION,
                                             "started " + std::to_string(package.size()),
                                             "finished",
                                             "installed",
                                             std::string("version ") + PROBE_NEXT_VERSION,
                                             "up-to-date"};
  EXPECT_EQ(steps, expected);
  ASSERT_FALSE(percents.empty());
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.back(), 100);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(run({exe.string(), "--version"}).output, PROBE_NEXT_VERSION "\n");
}

TEST_F(SelfUpdateTest, ATamperedPackageIsNeverInstalled) {
  std::string package = read_file(TINY_NEXT);
  package.resize(1000, '\0');
  write_file(dir / "package", package);
  const std::string signature = key.sign_release(dir / "package", PROBE_NEXT_VERSION);
  package[3] ^= 0x10;
  auto server = serve(package, 1000, signature);
  const std::string before = read_file(exe);

  int status = -1;
  auto lines = run_launcher(status);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "error the update signature does not match the downloaded file");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "finished"), 0);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(read_file(exe), before);
  EXPECT_TRUE(fs::is_empty(dir / "downloads"));
}

// The whole first start, watched: a new version that starts marks itself healthy and the kept
// previous executable goes; one that ends before its first screen is undone, the previous one
// comes back, says so, and is not offered the broken version again.
TEST_F(SelfUpdateTest, TheFirstStartOfTheNewVersionIsWatched) {
  struct Case {
    std::string name;
    std::string exit_at_start;  // the version made to end at start
    std::vector<std::string> after_install;
    std::string installed_version;
    bool recorded;
  };
  const std::vector<Case> cases = {
      {"starts", "", {"version " PROBE_NEXT_VERSION, "up-to-date"}, PROBE_NEXT_VERSION, false},
      {"exits at start",
       PROBE_NEXT_VERSION,
       {std::string("version ") + PROBE_CURRENT_VERSION, "rolled back " PROBE_NEXT_VERSION,
        "up-to-date"},
       PROBE_CURRENT_VERSION,
       true},
  };
  const std::string package = read_file(PROBE_NEXT);
  write_file(dir / "package", package);
  auto server = serve(package, 1 << 20, key.sign_release(dir / "package", PROBE_NEXT_VERSION));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path state = dir / ("state-" + std::to_string(&c - cases.data()));
    fs::remove(exe);
    fs::copy_file(PROBE_CURRENT, exe);
    fs::permissions(exe, fs::perms(0755));
    int status = -1;
    auto lines = run_launcher(status, {{"TARNWICK_PROBE_STATE", state.string()},
                                       {"TARNWICK_TEST_EXIT_AT_START", c.exit_at_start}});
    std::erase_if(lines, [](const std::string& l) {
      return l.starts_with("percent ") || l.starts_with("started ");
    });
    std::vector<std::string> expected = {std::string("version ") + PROBE_CURRENT_VERSION,
                                         std::string("found ") + PROBE_NEXT_VERSION, "finished",
                                         "installed"};
    expected.insert(expected.end(), c.after_install.begin(), c.after_install.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(run({exe.string(), "--version"}).output, c.installed_version + "\n");
    EXPECT_FALSE(fs::exists(previous_executable_path(exe)));
    EXPECT_EQ(rolled_back_version(state),
              c.recorded ? std::optional<std::string>(PROBE_NEXT_VERSION) : std::nullopt);
  }
}

}  // namespace
}  // namespace tarnwick::update
