/*
 * Runs the update commands on a real updater, with a loopback server as both feed and package host
 * and a temporary folder as the installation. The first test carries the id from a check through
 * download and install, and compares the JSON and events that the page would receive. The second
 * works through files in a state folder, for the mark of a first screen and the notice of a
 * rollback.
 */
#include "update/commands.hpp"

#include <gtest/gtest.h>

#include "update/test_support.hpp"

namespace tarnwick::update {
namespace {

using namespace testing;

// Keeps the events in the order they arrive; the lock keeps the list whole if the updater emits
// from more than one thread.
struct RecordingSink : EventSink {
  std::vector<std::pair<std::string, Json>> events;
  std::mutex m;
  void emit(std::string_view event, Json payload) override {
    std::lock_guard lock(m);
    events.emplace_back(std::string(event), std::move(payload));
  }
};

// The result refers into the vector, which therefore has to outlive it. An unknown name throws, so
// a renamed command fails with its name in the message.
const CommandSpec& spec(const std::vector<CommandSpec>& specs, const std::string& name) {
  for (const auto& s : specs)
    if (s.name == name) return s;
  throw std::runtime_error("no command " + name);
}

TEST(UpdateCommands, CheckDownloadInstallOnTheWire) {
  auto key = MinisignKey::generate();
  fs::path dir = TempHome::dir("commands");
  fs::create_directories(dir / "app");
  // The installed program and the package differ only in the version they print, so comparing
  // contents later shows which one is in place.
  write_file(dir / "app" / "tarnwick", "#!/bin/sh\necho 1.0.51\n");
  const std::string package = "#!/bin/sh\necho 1.0.52\n";
  write_file(dir / "package", package);
  const std::string signature = key.sign_release(dir / "package", "1.0.52");
  // Filled in only after the server has its port. The handler captures it by reference and reads
  // it when the first request comes, which is after that.
  std::string base;
  // Atomic because the test changes it while the server's worker threads read it.
  std::atomic<bool> feed_has_update = true;
  LoopbackServer server([&](const Exchange& ex) {
    // This is the feed template below with its placeholders filled in. The test sets no
    // architecture, so the path relies on the default being x86_64; a request for any other path
    // gets the package.
    if (ex.path == "/feed/linux/x86_64/1.0.51") {
      if (!feed_has_update) return ex.respond(204, "");
      ex.respond(200, Json{{"version", "1.0.52"},
                           {"notes", "n"},
                           {"url", base + "/pkg"},
                           {"signature", signature}}
                          .dump());
    } else {
      ex.respond(200, package, "application/octet-stream");
    }
  });
  base = server.base();

  UpdaterConfig config;
  config.feed_url_template = base + "/feed/{{target}}/{{arch}}/{{current_version}}";
  config.public_key_base64 = key.public_setting();
  config.current_version = "1.0.51";
  config.target = "linux";
  config.download_dir = dir / "downloads";
  config.executable = dir / "app" / "tarnwick";
  // The test server speaks plain HTTP, which the updater has to be told to accept.
  config.http.allow_loopback_http = true;
  RecordingSink sink;
  auto specs = update_command_specs(std::make_shared<Updater>(config), sink);

  // Nothing has been checked yet, so 41 is an id that was never handed out.
  auto unknown = spec(specs, "updater_install").run(Json{{"id", 41}});
  EXPECT_FALSE(unknown.is_ok());
  EXPECT_EQ(unknown.error(), "no downloaded update with id 41");

  auto found = spec(specs, "updater_check").run(Json::object());
  ASSERT_TRUE(found.is_ok()) << found.error();
  const Json& update = found.value();
  EXPECT_EQ(update["currentVersion"], "1.0.51");
  EXPECT_EQ(update["version"], "1.0.52");
  EXPECT_EQ(update["notes"], "n");
  // The feed's answer carries no date, and the field is still there as null.
  EXPECT_TRUE(update["date"].is_null());
  EXPECT_EQ(update["rawJson"]["url"], base + "/pkg");
  const Json id = update["id"];

  // The id is known by now but its package has not been downloaded, so installing must still fail.
  auto not_yet = spec(specs, "updater_install").run(Json{{"id", id}});
  EXPECT_FALSE(not_yet.is_ok());

  fs::create_directories(dir / "downloads");
  // A leftover of another version, there to show that it is cleared away; the folder is checked to
  // be empty after the install.
  write_file(dir / "downloads" / "tarnwick-1.0.50-3.package", "left by an earlier run");
  auto downloaded = spec(specs, "updater_download").run(Json{{"id", id}});
  ASSERT_TRUE(downloaded.is_ok()) << downloaded.error();
  EXPECT_TRUE(downloaded.value().is_null());
  // The package is 22 bytes and the server sends it in one write, so a single progress event of 22
  // is expected between start and finish.
  const std::vector<std::pair<std::string, Json>> expected = {
      {"updater-download",
       Json{{"id", id}, {"event", "Started"}, {"contentLength", package.size()}}},
      {"updater-download",
       Json{{"id", id}, {"event", "Progress"}, {"chunkLength", package.size()}}},
      {"updater-download", Json{{"id", id}, {"event", "Finished"}}},
  };
  // The download's own events, in order; other events of the updater may come between.
  std::vector<std::pair<std::string, Json>> download_events;
  for (const auto& event : sink.events)
    if (event.first == "updater-download") download_events.push_back(event);
  EXPECT_EQ(download_events, expected);

  auto installed = spec(specs, "updater_install").run(Json{{"id", id}});
  ASSERT_TRUE(installed.is_ok()) << installed.error();
  EXPECT_EQ(read_file(dir / "app" / "tarnwick"), package);
  EXPECT_TRUE(fs::is_empty(
      dir / "downloads"));  // the earlier run's file and the installed package are gone

  // From here the feed answers 204, which the check must report as null and not as an error.
  feed_has_update = false;
  auto none = spec(specs, "updater_check").run(Json::object());
  ASSERT_TRUE(none.is_ok());
  EXPECT_TRUE(none.value().is_null());

  // Both are refused while the id is read, before the updater is asked: -1 for its sign, 1.5
  // because it is no integer.
  for (const Json& bad : {Json{{"id", -1}}, Json{{"id", 1.5}}}) {
    auto refused = spec(specs, "updater_download").run(bad);
    EXPECT_FALSE(refused.is_ok()) << bad;
  }
}

// The first screen marks this version's start, for the watcher of an update's first start;
// a rollback is told to the page once.
TEST(UpdateCommands, FirstScreenMarkAndRollbackNotice) {
  // The test does not create the state folder itself, so writing the mark has to work without it.
  const fs::path state = TempHome::dir("commands-first-start") / "state";
  UpdaterConfig config;
  config.current_version = "1.0.52";
  config.state_dir = state;
  RecordingSink sink;
  // No feed or key is set, since the two commands used here need only the version and the state
  // folder.
  auto specs = update_command_specs(std::make_shared<Updater>(config), sink);

  auto marked = spec(specs, "app_report_first_screen").run(Json::object());
  ASSERT_TRUE(marked) << marked.error();
  EXPECT_TRUE(fs::exists(health_mark_path(state, "1.0.52")));

  const auto& notice = spec(specs, "updater_take_rollback_notice");
  EXPECT_EQ(*notice.run(Json::object()), Json(nullptr));
  // A record not yet told is handed out by the first call; the second must find nothing left to
  // tell.
  write_file(rollback_record_path(state), R"({"version":"1.0.53","told":false})");
  EXPECT_EQ(*notice.run(Json::object()), Json("1.0.53"));
  EXPECT_EQ(*notice.run(Json::object()), Json(nullptr));
}

}  // namespace
}  // namespace tarnwick::update
