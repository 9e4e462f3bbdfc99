// The game commands behind the host's real dispatcher: arguments are refused by name and
// type before a command runs, and calls are answered one by one in arrival order.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "game/game_commands.hpp"
#include "game/testing/fakes.hpp"
#include "bridge/command_registry.hpp"
#include "bridge/contract.hpp"
#include "bridge/dispatcher.hpp"
#include "platform/identity.hpp"
#include "bridge/permissions.hpp"

namespace tarnwick::game {
namespace {

// The main thread of these tests: posted work waits here until the test runs it.
class MainQueue {
 public:
  // Can be called from a thread other than the one in run_until: the queue is only touched under
  // the lock, and the notify wakes a waiting run_until.
  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    ready_.notify_one();
  }
  // Runs posted work until `done` holds; false if nothing more came for a long while.
  bool run_until(const std::function<bool()>& done) {
    // `done` is evaluated without the lock, between tasks, on the calling thread, so it should
    // read only state that those tasks change. If it holds at once, nothing queued is run.
    while (!done()) {
      std::unique_lock lock(mutex_);
      // The 60 seconds bound each wait for a task, not the whole loop. The predicate covers
      // spurious wake-ups and a task posted before the wait began.
      if (!ready_.wait_for(lock, std::chrono::seconds(60), [&] { return !tasks_.empty(); }))
        return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // The lock is released before the task runs, because a task that posts more work would
      // otherwise lock the same non-recursive mutex twice.
      lock.unlock();
      task();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

struct Host {
  testing::FakeFilesystem fs;
  testing::FakeEnvironment env;
  testing::FakeProcesses processes;
  // Game keeps references to the three fakes, so they are declared before it and destroyed after
  // it.
  Game game{GameFlavor::Windows, fs, env, processes};
  CommandRegistry registry{host_contract()};
  MainQueue main;
  std::vector<Json> replies;
  // Declared last and so destroyed first, while `main` and `replies`, which its callbacks use
  // through `this`, still exist.
  std::unique_ptr<Dispatcher> dispatcher;

  Host() {
    for (auto& spec : game_commands(game)) registry.add(std::move(spec));
    dispatcher = std::make_unique<Dispatcher>(
        registry, launcher_permissions(), internal_origin(),
        [this](std::function<void()> task) { main.post(std::move(task)); });
    dispatcher->attach_page(
        [this](const std::string& text) { replies.push_back(Json::parse(text)); });
  }

  // Sends the calls as the page would and waits for every answer.
  std::vector<Json> call(const std::vector<Json>& calls) {
    // Emptied so that the count awaited below covers this batch only.
    replies.clear();
    // All calls are handed over before run_until starts, so work posted to the main queue
    // meanwhile waits until the whole batch is in.
    for (const auto& c : calls)
      dispatcher->on_page_message({c.dump(), internal_origin() + "/index.html", true});
    EXPECT_TRUE(main.run_until([&] { return replies.size() == calls.size(); }));
    return replies;
  }
};

Json message(int id, const char* cmd, Json args) {
  return {{"id", id}, {"cmd", cmd}, {"args", std::move(args)}};
}

TEST(GameDispatch, WrongArgumentsAreRefusedBeforeTheCommandRuns) {
  Host host;
  // With the executable present, a launch that slipped past the argument check would show up in
  // `started`.
  host.fs.existing.insert("D:\\NW\\NanosWorld.exe");
  // In order: folder missing, args missing, folder a number, args a text instead of a list, a
  // number inside the list, folder missing, folder null.
  const std::vector<Json> bad = {
      message(1, "launch_nanos_world", {{"args", Json::array()}}),
      message(2, "launch_nanos_world", {{"folderPath", "D:\\NW"}}),
      message(3, "launch_nanos_world", {{"folderPath", 7}, {"args", Json::array()}}),
      message(4, "launch_nanos_world", {{"folderPath", "D:\\NW"}, {"args", "+connect h:1"}}),
      message(5, "launch_nanos_world", {{"folderPath", "D:\\NW"}, {"args", {"+connect", 7777}}}),
      message(6, "check_nanos_world", Json::object()),
      message(7, "check_nanos_world", {{"folderPath", nullptr}}),
  };
  const auto replies = host.call(bad);
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_EQ(replies[i]["id"], bad[i]["id"]);
    EXPECT_EQ(replies[i]["ok"], false) << bad[i].dump();
    EXPECT_TRUE(replies[i]["error"].is_string());
  }
  EXPECT_TRUE(host.processes.started.empty()) << "the game was not started";
  // Game::check and Game::launch both begin with an exists probe, so an empty record shows that
  // neither was reached.
  EXPECT_TRUE(host.fs.probed.empty()) << "no command body ran";
}

TEST(GameDispatch, CallsAreAnsweredInArrivalOrder) {
  Host host;
  host.fs.existing.insert("D:\\NW\\NanosWorld.exe");
  host.processes.image_names = std::vector<std::string>{"System", "NanosWorld.exe"};
  std::vector<Json> calls;
  // Forty ids give ten calls of each kind, interleaved, so replies grouped by command or by
  // outcome would break the sequence.
  for (int id = 1; id <= 40; ++id) {
    switch (id % 4) {
      case 0:
        calls.push_back(message(id, "find_nanos_world", Json::object()));
        break;
      case 1:
        calls.push_back(message(id, "check_nanos_world", {{"folderPath", "D:\\NW"}}));
        break;
      case 2:
        calls.push_back(message(id, "is_nanos_world_running", Json::object()));
        break;
      default:
        calls.push_back(message(id, "launch_nanos_world",
                                {{"folderPath", "D:\\Empty"}, {"args", Json::array()}}));
    }
  }
  const auto replies = host.call(calls);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    ASSERT_EQ(replies[i]["id"], calls[i]["id"]);
    // Reply i belongs to id i + 1: index 0 is id 1, a folder check, and index 3 is id 4, a search.
    switch ((i + 1) % 4) {
      case 0:
        // The search finds nothing: D:\NW is not a Steam root, and LOCALAPPDATA is not set.
        EXPECT_EQ(replies[i]["value"], nullptr);
        break;
      case 1:
        EXPECT_EQ(replies[i]["value"], true);
        break;
      case 2:
        EXPECT_EQ(replies[i]["value"], true);
        break;
      default:
        EXPECT_EQ(replies[i]["error"], "NanosWorld.exe introuvable dans le dossier configure.");
    }
  }
}

}  // namespace
}  // namespace tarnwick::game
