// Drives the real host window (GTK + WebKitGTK) with a page that speaks the channel, and
// a second real launcher process, under a display (xvfb-run).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/build_settings.hpp"
#include "serving/csp.hpp"
#include "lib/testing/process_harness.hpp"

namespace tarnwick {
namespace {

using nlohmann::json;
using testing::Child;
using ::testing::HasSubstr;
using testing::TempHome;

std::optional<json> stored(const TempHome& home, const std::string& key) {
  auto text = testing::read_text(home.config() / "com.ostrelyn.launcher" / "settings.json");
  if (!text) return std::nullopt;
  auto doc = json::parse(*text, nullptr, false);
  if (!doc.is_object() || !doc.contains(key)) return std::nullopt;
  return doc[key];
}

// The folder picker's window: the launcher's visible window that is not "Tarnwick".
std::string picker_window(pid_t launcher) {
  std::istringstream ids(testing::command_output("xdotool search --onlyvisible --pid " +
                                                 std::to_string(launcher) + " 2>/dev/null"));
  for (std::string id; ids >> id;) {
    if (testing::command_output("xdotool getwindowname " + id) != "Tarnwick\n") return id;
  }
  return {};
}

std::size_t pick_count(const TempHome& home) {
  auto picks = stored(home, "picks");
  return picks ? picks->size() : 0;
}

class HostWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      GTEST_SKIP() << "needs a display (xvfb-run -a)";
  }
  TempHome home;
};

// A stand-in for the system's default handler: records every address it is given.
std::map<std::string, std::string> with_recording_opener(const TempHome& home) {
  auto env = home.environment();
  auto bin = home.root() / "bin";
  std::filesystem::create_directories(bin);
  {
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$TARNWICK_OPENED\"\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  env["PATH"] = bin.string() + ":" + env["PATH"];
  env["TARNWICK_OPENED"] = (home.root() / "opened.txt").string();
  return env;
}

TEST_F(HostWindow, ServesThePackedPageAnswersTheChannelRestartsAndHandsOverSecondStarts) {
  auto env = with_recording_opener(home);
  Child first(TARNWICK_FIXTURE_HOST, {}, env);
  ASSERT_TRUE(first.started());

  std::optional<json> report;
  ASSERT_TRUE(testing::eventually([&] { return (report = stored(home, "report")).has_value(); }))
      << "the page never reported";
  ASSERT_FALSE(report->contains("failed")) << report->dump();

  // The entry page carries the policy built from the preset's settings, and the policy is
  // in force (no eval); other files carry their type and no policy.
  EXPECT_EQ((*report)["csp"], content_security_policy(build_settings()));
  EXPECT_EQ((*report)["evalBlocked"], true);
  EXPECT_THAT((*report)["entryType"].get<std::string>(), HasSubstr("text/html"));
  EXPECT_THAT((*report)["scriptType"].get<std::string>(), HasSubstr("text/javascript"));
  EXPECT_TRUE((*report)["scriptCsp"].is_null());
  EXPECT_EQ((*report)["origin"], "tarnwick-app://main");
  EXPECT_EQ((*report)["innerWidth"], 1280);
  EXPECT_EQ((*report)["innerHeight"], 720);

  // Round trips: a value, a refusal by permission, by argument, and by shell scope.
  EXPECT_EQ((*report)["version"], json({{"ok", true}, {"value", "1.0.51"}}));
  EXPECT_EQ((*report)["noArgs"], json({{"ok", true}, {"value", "1.0.51"}}));
  EXPECT_EQ((*report)["absent"], json({{"ok", true}, {"value", {{"found", false}}}}));
  for (const char* refused : {"resize", "downloadAndInstall"}) {
    EXPECT_EQ((*report)[refused]["ok"], false) << refused;
    EXPECT_THAT((*report)[refused]["error"].get<std::string>(), HasSubstr("tarnwick-launcher"))
        << refused;
  }
  EXPECT_THAT((*report)["wrongType"]["error"].get<std::string>(), HasSubstr("`key`"));
  EXPECT_THAT((*report)["wrongType"]["error"].get<std::string>(), HasSubstr("`store_get`"));
  EXPECT_THAT((*report)["missing"]["error"].get<std::string>(), HasSubstr("`value`"));
  EXPECT_THAT((*report)["shellFile"]["error"].get<std::string>(), HasSubstr("Refused to open"));

  // The page asked for a restart: the same process starts afresh, takes the lock again
  // and loads the page, which then opens links.
  std::optional<json> after;
  ASSERT_TRUE(
      testing::eventually([&] { return (after = stored(home, "afterRestart")).has_value(); }));
  EXPECT_EQ((*after)["href"], "tarnwick-app://main/index.html");
  EXPECT_FALSE(first.wait_exit(std::chrono::seconds(0)).has_value());
  std::string opened;
  ASSERT_TRUE(testing::eventually([&] {
    opened = testing::read_text(home.root() / "opened.txt").value_or("");
    return opened.find("https://example.test/page") != std::string::npos;
  })) << opened;
  // One opener works through the requests in order, so the refused file address would
  // show up before the link that came after it.
  EXPECT_EQ(opened, "https://example.test/opened\nhttps://example.test/page\n");

  // The folder picker: cancelled, it answers null; with a folder chosen (the empty home
  // folder, reached with the picker's own shortcut), that folder's path.
  std::string picker;
  ASSERT_TRUE(testing::eventually([&] { return !(picker = picker_window(first.pid())).empty(); }));
  testing::command_output("xdotool windowfocus --sync " + picker + " key --clearmodifiers Escape");
  ASSERT_TRUE(testing::eventually([&] { return pick_count(home) == 1; }));
  ASSERT_TRUE(testing::eventually([&] {
    // Navigation in the picker is asynchronous: ask again until it has answered.
    if (!(picker = picker_window(first.pid())).empty()) {
      testing::command_output("xdotool windowfocus --sync " + picker +
                              " key --clearmodifiers alt+Home Return");
    }
    return pick_count(home) == 2;
  }));
  auto picks = *stored(home, "picks");
  EXPECT_EQ(picks[0], json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(picks[1], json({{"ok", true}, {"value", (home.root() / "home").string()}}));

  // Second starts: each hands over and ends with 0; only the kept links reach the page.
  Child nothing_kept(TARNWICK_FIXTURE_HOST,
                     {"TARNWICK://boutique/success", "https://example.test/"}, env);
  EXPECT_EQ(nothing_kept.wait_exit(), 0);
  Child with_links(
      TARNWICK_FIXTURE_HOST,
      {"tarnwick://boutique/success?session=1", "--flag", "tarnwick-rp://discord?ok=1"}, env);
  EXPECT_EQ(with_links.wait_exit(), 0);

  std::optional<json> links;
  ASSERT_TRUE(testing::eventually([&] { return (links = stored(home, "deepLinks")).has_value(); }));
  EXPECT_EQ(*links, json::array({json::array(
                        {"tarnwick://boutique/success?session=1", "tarnwick-rp://discord?ok=1"})}));

  // The page then closes the window, which ends the launcher with 0.
  EXPECT_EQ(first.wait_exit(), 0);
}

}  // namespace
}  // namespace tarnwick
