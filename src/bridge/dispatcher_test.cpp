/*
 * Drives a Dispatcher through whole calls: a request goes in as page text, is checked and run, and
 * its reply travels through a hand-pumped main loop into `sent`, where tests find it by id.
 * Nothing posted to the main thread moves until a test pumps. Each test adds its own handlers to a
 * registry built on the launcher's contract, and the launcher's permission set applies, so a call
 * has to pass the same checks as in the program. `runs` shows whether a counting body was reached.
 */
#include "bridge/dispatcher.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "lib/testing/eventually.hpp"

namespace tarnwick {
namespace {

using ::testing::HasSubstr;

// Stands in for the GTK loop: tasks posted from any thread run on the test's thread when
// it pumps.
class TestLoop {
 public:
  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // A failed ASSERT leaves only this function and not the test, so callers go on after it:
  // reply_for then returns a null Json and the expectations on it fail.
  void pump_until(const std::function<bool()>& done) {
    ASSERT_TRUE(testing::eventually([&] {
      run_pending();
      return done();
    }));
  }
  // Takes the whole queue under the lock and runs it with the lock released, because tasks post
  // again: a command on CommandThread::Main posts its reply from inside its body, and would
  // deadlock on the mutex. Such a reply waits for the next round.
  void run_pending() {
    std::deque<std::function<void()>> now;
    {
      std::lock_guard lock(mutex_);
      now.swap(tasks_);
    }
    for (auto& t : now) t();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

// Registered on purpose in the tests below: a command existing in the host does not make it
// callable.
const char* const kOutside[] = {"window_set_size",
                                "window_set_position",
                                "window_show",
                                "window_hide",
                                "updater_download_and_install",
                                "process_exit",
                                "deep_link_register",
                                "plugin:anything"};

// Accepts whatever a command answers, so the declarations made with it can never be the cause of a
// refusal.
Mismatch any_value(const Json&) { return std::nullopt; }
Mismatch a_number(const Json& value) {
  return value.is_number() ? std::nullopt : expected_shape("a number", value);
}

// The launcher's declarations, the commands above, and an optional argument to order calls by.
const Contract& test_contract() {
  static const Contract contract = [] {
    Contract c = host_contract();
    // They must be declared, or the registry would throw on their handlers. The permission set
    // does not list them, and that is what the refusal test relies on.
    for (const char* name : kOutside) c.push_back({name, "none", {}, any_value});
    for (auto& declared : c) {
      // Optional, so a call without `n` still passes the argument check.
      if (declared.name == "is_nanos_world_running") declared.args = {{"n", a_number, true}};
    }
    return c;
  }();
  return contract;
}

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() {
    // Runs for each host message as the loop is pumped. `sent` has no lock, so the thread check
    // also guards the vector.
    dispatcher.attach_page([this](const std::string& text) {
      EXPECT_EQ(std::this_thread::get_id(), main_thread)
          << "host messages leave on the main thread";
      sent.push_back(Json::parse(text));
    });
  }

  CommandSpec counting(std::string name) {
    CommandSpec spec;
    spec.name = std::move(name);
    spec.run = [this](const Json&) {
      ++runs;
      return CommandResult::ok(nullptr);
    };
    return spec;
  }

  void send(const Json& request, std::string sender = "tarnwick-app://main/index.html",
            bool main_frame = true) {
    dispatcher.on_page_message({request.dump(), std::move(sender), main_frame});
  }

  // Looks through everything received so far, so a reply that came in while waiting for another id
  // is still found. The first message with the id wins, so ids must not repeat within a test.
  Json reply_for(std::int64_t id) {
    Json found;
    loop.pump_until([&] {
      for (const auto& m : sent) {
        if (m.contains("id") && m["id"] == id) {
          found = m;
          return true;
        }
      }
      return false;
    });
    return found;
  }

  std::thread::id main_thread = std::this_thread::get_id();
  // Declared before the dispatcher and so destroyed after it: the dispatcher's workers finish
  // their queued tasks on destruction and may still post replies here.
  TestLoop loop;
  // The dispatcher keeps a reference to it, which is why handlers added later in a test are found.
  CommandRegistry registry{test_contract()};
  Dispatcher dispatcher{registry, launcher_permissions(), "tarnwick-app://main",
                        [this](std::function<void()> t) { loop.post(std::move(t)); }};
  std::vector<Json> sent;
  // Atomic because a counted body may run on a worker while the test's thread reads the count.
  std::atomic<int> runs{0};
};

TEST_F(DispatcherTest, RefusesEveryOperationOutsideThePermissionSetWithoutRunningIt) {
  int id = 0;
  for (const char* name : kOutside) registry.add(counting(name));
  for (const char* name : kOutside) {
    send({{"id", ++id}, {"cmd", name}, {"args", Json::object()}});
    Json reply = reply_for(id);
    EXPECT_EQ(reply["ok"], false) << name;
    EXPECT_THAT(reply["error"].get<std::string>(), HasSubstr(name));
    // The quoted id of the permission set tells this refusal from the one for a command missing
    // from the registry, which also contains the command's name.
    EXPECT_THAT(reply["error"].get<std::string>(), HasSubstr("\"tarnwick-launcher\""));
  }
  EXPECT_EQ(runs, 0);
}

TEST_F(DispatcherTest, RefusesMissingOrMistypedArgumentsBeforeTheCommandRuns) {
  registry.add(counting("launch_nanos_world"));
  struct Case {
    Json args;
    const char* names;  // the argument the refusal must name
    const char* why;
  };
  // Each refusal names the argument at fault. In the last row `args` itself is an array, so there
  // is no argument to blame and the command is named instead. In the row before it, the 7 alone
  // spoils the list.
  const Case cases[] = {
      {Json::object(), "`folderPath`", "missing"},
      {{{"folderPath", "C:/Game"}}, "`args`", "missing"},
      {{{"folderPath", 3}, {"args", Json::array()}},
       "`folderPath`",
       "expected a string, found a number"},
      {{{"folderPath", nullptr}, {"args", Json::array()}}, "`folderPath`", "found null"},
      {{{"folderPath", "C:/Game"}, {"args", "+connect"}}, "`args`", "expected an array of strings"},
      {{{"folderPath", "C:/Game"}, {"args", {"+connect", 7}}}, "`args`", "array of strings"},
      {Json::array({"C:/Game"}), "`launch_nanos_world`", "expected an object"},
  };
  // Counts from 101, so that no refusal can be mistaken for the reply to the valid call with id 1
  // below.
  int id = 100;
  for (const auto& c : cases) {
    send({{"id", ++id}, {"cmd", "launch_nanos_world"}, {"args", c.args}});
    Json reply = reply_for(id);
    ASSERT_EQ(reply["ok"], false) << c.args.dump();
    auto error = reply["error"].get<std::string>();
    EXPECT_THAT(error, HasSubstr(c.names)) << error;
    EXPECT_THAT(error, HasSubstr("`launch_nanos_world`")) << error;
    EXPECT_THAT(error, HasSubstr(c.why)) << error;
  }
  EXPECT_EQ(runs, 0);

  // The same handler with both arguments right. It shows that the arguments caused the refusals,
  // and that the 0 above comes from a counter that does count.
  send({{"id", 1},
        {"cmd", "launch_nanos_world"},
        {"args", {{"folderPath", "C:/Game"}, {"args", {"+connect", "h:1"}}}}});
  EXPECT_EQ(reply_for(1)["ok"], true);
  EXPECT_EQ(runs, 1);
}

TEST_F(DispatcherTest, RefusesAnAnswerThatIsNotOfTheCommandsDeclaredResultType) {
  struct Case {
    const char* command;
    Json args;
    Json answer;
    const char* why;  // empty: the answer has its declared type and goes through
  };
  const Case cases[] = {
      {"store_get",
       {{"key", "k"}},
       {{"found", "yes"}},
       "field `found`: expected a boolean, found a string"},
      {"store_get", {{"key", "k"}}, Json::object(), "missing field `found`"},
      {"store_get", {{"key", "k"}}, {{"found", true}, {"value", {1, 2}}}, ""},
      {"check_nanos_world",
       {{"folderPath", "C:/Game"}},
       "true",
       "expected a boolean, found a string"},
      {"dialog_select_folder", Json::object(), 3, "expected a string or null, found a number"},
      {"dialog_select_folder", Json::object(), nullptr, ""},
      {"app_get_version", Json::object(), Json::array({"1.0"}),
       "expected a string, found an array"},
  };
  // The bodies look their answer up here when they run, so one registration serves several rows;
  // the registry would refuse store_get a second time. Waiting for each reply before the next row
  // keeps a body from reading the map while it is changed.
  std::map<std::string, Json> answers;
  for (const char* name :
       {"store_get", "check_nanos_world", "dialog_select_folder", "app_get_version"}) {
    CommandSpec spec;
    spec.name = name;
    spec.run = [&answers, name = std::string(name)](const Json&) {
      return CommandResult::ok(answers.at(name));
    };
    registry.add(spec);
  }
  int id = 300;
  for (const auto& c : cases) {
    answers[c.command] = c.answer;
    send({{"id", ++id}, {"cmd", c.command}, {"args", c.args}});
    Json reply = reply_for(id);
    if (std::string(c.why).empty()) {
      EXPECT_EQ(reply["ok"], true) << c.answer.dump();
      EXPECT_EQ(reply["value"], c.answer);
      continue;
    }
    // The body has run by now: the dispatcher turns its ok result into a failure because the value
    // does not fit the declaration.
    ASSERT_EQ(reply["ok"], false) << c.answer.dump();
    auto error = reply["error"].get<std::string>();
    EXPECT_THAT(error, HasSubstr(std::string("`") + c.command + "`")) << error;
    EXPECT_THAT(error, HasSubstr(c.why)) << error;
  }
}

TEST_F(DispatcherTest, IgnoresMessagesFromAnyOtherDocumentThanTheInterfacesMainFrame) {
  registry.add(counting("app_get_version"));
  // "main.evil" and "mainx" begin with the text of the internal origin, so a plain prefix
  // comparison would let them in. The last row has the right address but comes from a sub-frame.
  const std::pair<const char*, bool> foreign[] = {
      {"https://evil.test/index.html", true},
      {"http://127.0.0.1:8787/", true},
      {"tarnwick-app://main.evil/index.html", true},
      {"tarnwick-app://mainx/", true},
      {"tarnwick-app://other/index.html", true},
      {"file:///tmp/index.html", true},
      {"", true},
      {"tarnwick-app://main/index.html", false},
  };
  // The requests are well formed and the command is permitted and registered, so only their source
  // can stop them.
  int id = 200;
  for (const auto& [sender, main_frame] : foreign)
    send({{"id", ++id}, {"cmd", "app_get_version"}}, sender, main_frame);
  // A message from the interface afterwards is answered; nothing before it was.
  send({{"id", 1}, {"cmd", "app_get_version"}});
  reply_for(1);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(DispatcherTest, RunsGameCommandsOneAtATimeInArrivalOrderOffTheMainThread) {
  // Guards the two containers even if bodies do overlap, so that a broken order shows as a failed
  // expectation and not as a data race.
  std::mutex m;
  std::vector<int> order;
  std::set<std::thread::id> threads;
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  CommandSpec spec;
  spec.name = "is_nanos_world_running";
  spec.thread = CommandThread::GameWorker;
  spec.run = [&](const Json& a) {
    // fetch_add gives the count before the addition: 0 for a body running alone, 1 or more when
    // another has not left yet. The yield below gives a second thread the chance to enter.
    if (inside.fetch_add(1) != 0) overlapped = true;
    {
      std::lock_guard lock(m);
      order.push_back(a["n"].get<int>());
      threads.insert(std::this_thread::get_id());
    }
    std::this_thread::yield();
    inside.fetch_sub(1);
    return CommandResult::ok(false);
  };
  registry.add(spec);
  for (int i = 1; i <= 20; ++i)
    send({{"id", i}, {"cmd", "is_nanos_world_running"}, {"args", {{"n", i}}}});
  reply_for(20);
  // The checks below index `sent` up to 19, so all the replies are awaited and not just number 20.
  loop.pump_until([&] { return sent.size() == 20; });
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[i] = i + 1;
  // Read without the lock: a reply is posted only after its body has returned, so with all 20 here
  // no body is still writing.
  EXPECT_EQ(order, expected);
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(*threads.begin(), main_thread);
  // Replies leave in the order the commands finished.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(sent[i]["id"], i + 1);
}

TEST_F(DispatcherTest, SettlesEveryCallOnceEvenWhenTheBodyThrowsOrRepliesTwice) {
  CommandSpec throws;
  throws.name = "check_nanos_world";
  // The return type has to be written out: a lambda that only throws is deduced as void and would
  // not fit `run`.
  throws.run = [](const Json&) -> CommandResult { throw std::runtime_error("disk gone"); };
  registry.add(throws);
  CommandSpec twice;
  twice.name = "dialog_select_folder";
  // Both replies go through the flag in Dispatcher::run: the first sets it and is sent, the second
  // finds it set and is dropped.
  twice.run_async = [](const Json&, const Reply& reply) {
    reply(CommandResult::ok("/first"));
    reply(CommandResult::ok("/second"));
  };
  registry.add(twice);
  send({{"id", 1}, {"cmd", "check_nanos_world"}, {"args", {{"folderPath", "C:/Game"}}}});
  send({{"id", 2}, {"cmd", "dialog_select_folder"}});
  EXPECT_THAT(reply_for(1)["error"].get<std::string>(), HasSubstr("disk gone"));
  EXPECT_EQ(reply_for(2)["value"], "/first");
  // One more round, so that a surplus reply still in the queue would be counted.
  loop.run_pending();
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(DispatcherTest, EmitsEventsToThePageAndDropsThemWithoutOne) {
  dispatcher.emit("deep-link-urls", Json::array({"tarnwick://boutique/success"}));
  loop.pump_until([&] { return !sent.empty(); });
  EXPECT_EQ(sent[0],
            Json({{"event", "deep-link-urls"}, {"payload", {"tarnwick://boutique/success"}}}));

  // Emitted while no page listens (a start's own link, before the window exists): gone,
  // even once a page is attached afterwards.
  dispatcher.detach_page();
  // The dispatcher looks for a page at the moment of emitting and posts no task without one, so
  // the loop holds nothing for the page attached next.
  dispatcher.emit("deep-link://new-url", Json::array({"tarnwick://x"}));
  dispatcher.attach_page([this](const std::string& text) { sent.push_back(Json::parse(text)); });
  loop.run_pending();
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(DispatcherTest, AnswersUnknownCommandsAndRequestsWithoutAName) {
  send({{"id", 1}, {"cmd", "updater_check"}});  // allowed, but not in this registry
  EXPECT_THAT(reply_for(1)["error"].get<std::string>(), HasSubstr("not available"));
  // The id is readable, so even a request whose `cmd` is a number gets an answer.
  send({{"id", 2}, {"cmd", 5}});
  EXPECT_EQ(reply_for(2)["ok"], false);
  // Without an id there is no call to settle, so the message is dropped and the count stays at
  // two.
  dispatcher.on_page_message({"not json", "tarnwick-app://main/", true});
  loop.run_pending();
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(DispatcherTest, AnswersAMalformedMessageWhoseIdItCanReadWithAnError) {
  registry.add(counting("store_set"));
  // What the page's JSON.stringify writes for a lone surrogate, a text cut short, and texts
  // whose id cannot be told.
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {R"({"id":7,"cmd":"store_set","args":{"key":"draft","value":"\ud83d"}})", 7},
      // Ids as large as a document's own block of them reaches (2^52 and a little more).
      {R"({"id":4503599627370497,"cmd":"store_set","args":{"value":"\udc00"}})", 4503599627370497},
      {R"(  { "id" : 8 , "cmd":"store_set","args":{)", 8},
      {R"({"id":9})", std::nullopt},  // valid JSON: answered as a request without a name
      {R"({"cmd":"store_set","id":10,"args":"\ud83d"})", std::nullopt},
      {R"({"id":"11","cmd":)", std::nullopt},
      {"not json", std::nullopt},
  };
  // Seven texts, four answers. 7, 8 and 4503599627370497 do not parse but open with a numeric id,
  // and 9 parses but has no `cmd`. The id 10 comes after `cmd`, "11" is a string and the last text
  // has no id, so these three are dropped.
  for (const auto& [text, id] : cases)
    dispatcher.on_page_message({text, "tarnwick-app://main/", true});
  EXPECT_THAT(reply_for(7)["error"].get<std::string>(), HasSubstr("malformed request"));
  EXPECT_THAT(reply_for(8)["error"].get<std::string>(), HasSubstr("malformed request"));
  // Sixteen digits, the most that the pattern for a leading id takes.
  EXPECT_THAT(reply_for(4503599627370497)["error"].get<std::string>(),
              HasSubstr("malformed request"));
  EXPECT_EQ(reply_for(9)["ok"], false);
  loop.run_pending();
  EXPECT_EQ(sent.size(), 4u);
  EXPECT_EQ(runs, 0);
}

TEST(HostMessageText, IsPlainAsciiSoItEvaluatesAsAScriptLiteral) {
  auto text = host_message_text(Json{{"payload", "é\u2028</script>"}});
  // unsigned char matters: where char is signed, the bytes of a raw é would be negative and pass
  // as below 0x80.
  for (unsigned char c : text) EXPECT_LT(c, 0x80);
  // The escapes must lose nothing: parsing gives back the same characters.
  EXPECT_EQ(Json::parse(text)["payload"], "é\u2028</script>");
}

}  // namespace
}  // namespace tarnwick
