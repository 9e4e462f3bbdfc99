// The command channel under abuse: foreign senders, names outside the permission set,
// huge and deeply nested messages, and the shell-open scope.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bridge/command_registry.hpp"
#include "bridge/contract.hpp"
#include "bridge/dispatcher.hpp"
#include "bridge/permissions.hpp"
#include "platform/external_url.hpp"

namespace {

using namespace tarnwick;
using nlohmann::json;
using ::testing::HasSubstr;

// The dispatcher receives this as the origin of the launcher's page. post() sends from an address
// under it by default, so a test that names no sender speaks as the real page.
constexpr const char* kOrigin = "tarnwick-app://main";

// The launcher's declarations, plus two declared but left out of the permission set, as a
// future command might be.
const Contract& contract() {
  // Built once, on the first call. The returned reference stays valid for the rest of the program,
  // so every fixture shares one list.
  static const Contract declared = [] {
    Contract c = host_contract();
    c.push_back({"process_exit", "process", {}});
    c.push_back({"window_set_size", "window", {}});
    return c;
  }();
  return declared;
}

// The real permission set and dispatcher over bodies that record what ran. Every body
// runs inline, so a message has settled when on_page_message returns.
class Channel : public ::testing::Test {
 protected:
  // Registers a recording body for each command, then builds the dispatcher over the filled
  // registry and attaches a page that collects the replies.
  Channel() {
    auto add = [this](std::string name) {
      CommandSpec spec;
      spec.name = name;
      spec.thread = CommandThread::Main;
      // The lambda copies name because the parameter is gone once add returns, long before a
      // message runs the body.
      spec.run = [this, name](const Json& a) {
        // Recorded before the address check below, so a shell_open refused by its scope would
        // still count as having run.
        ran.push_back(name);
        if (name == "shell_open") {
          if (auto allowed = check_shell_open_url(a.at("url").get<std::string>()); !allowed)
            return CommandResult::fail(allowed.error());
        }
        // An answer of the command's declared type: the dispatcher holds every answer to it.
        if (name == "store_get") return CommandResult::ok(Json{{"found", false}});
        if (name == "app_get_version") return CommandResult::ok("1.0.0");
        return CommandResult::ok(nullptr);
      };
      registry.add(std::move(spec));
    };
    // process_exit and window_set_size get working bodies too. If the permission check let them
    // through, they would show up in ran, so their refusal cannot be put down to a missing body.
    for (const char* name : {"store_get", "store_set", "shell_open", "app_get_version",
                             "process_exit", "window_set_size"})
      add(name);
    dispatcher = std::make_unique<Dispatcher>(registry, launcher_permissions(), kOrigin,
                                              [](std::function<void()> task) { task(); });
    // json::parse throws on invalid JSON, so sent holds only well-formed replies, in the order
    // they were sent.
    dispatcher->attach_page([this](const std::string& text) { sent.push_back(json::parse(text)); });
  }

  void post(std::string text, std::string sender = "tarnwick-app://main/index.html",
            bool main_frame = true) {
    dispatcher->on_page_message({std::move(text), std::move(sender), main_frame});
  }

  // Declared before the dispatcher that is built from it, so it is constructed first and destroyed
  // after it.
  CommandRegistry registry{contract()};
  std::unique_ptr<Dispatcher> dispatcher;
  std::vector<std::string> ran;
  std::vector<json> sent;
};

// Both commands posted here run when the internal page sends them, so the sender is the only
// reason left for the silence. A foreign document must not even get a refusal, hence the check
// that sent is empty.
TEST_F(Channel, DocumentsOutsideTheInternalOriginGetNoAnswerAndRunNothing) {
  const std::vector<std::pair<std::string, bool>> senders = {
      {"https://evil.example/", true},
      {"http://127.0.0.1:8787/", true},
      {"tarnwick-app://main.evil.example/index.html", true},
      {"tarnwick-app://main:8080/index.html", true},
      {"tarnwick-app://mainframe/", true},
      {"tarnwick-app://MAIN/index.html", true},
      {"TARNWICK-APP://main/index.html", true},
      {"about:blank", true},
      {"data:text/html,<script></script>", true},
      {"file:///usr/share/tarnwick/index.html", true},
      {"", true},
      {"tarnwick-app://main/index.html", false},  // an iframe inside the internal page
  };
  for (const auto& [url, main_frame] : senders) {
    post(R"({"id":1,"cmd":"app_get_version","args":{}})", url, main_frame);
    post(R"({"id":2,"cmd":"store_set","args":{"key":"authToken","value":"stolen"}})", url,
         main_frame);
  }
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(sent.empty());
}

TEST_F(Channel, NamesOutsideThePermissionSetAreRefusedBeforeAnythingRuns) {
  // The first two names are declared and registered but not permitted; the rest are undeclared or
  // distort a real name. The explicit length 10 keeps the zero byte after the nine letters of
  // store_get; without it the string would end there and become the permitted name.
  const std::vector<std::string> names = {"process_exit",
                                          "window_set_size",
                                          "fs_read_file",
                                          "shell_execute",
                                          "",
                                          "STORE_GET",
                                          "store_get ",
                                          std::string("store_get\0", 10),
                                          "__proto__",
                                          "constructor",
                                          std::string(100000, 'a')};
  int id = 0;
  for (const auto& name : names)
    post(json({{"id", ++id}, {"cmd", name}, {"args", json::object()}}).dump());
  EXPECT_TRUE(ran.empty());
  // Fatal on a mismatch, because the loop below indexes sent by position. Ids start at 1, so reply
  // 0 must carry id 1.
  ASSERT_EQ(sent.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(sent[i]["id"], i + 1);
    EXPECT_EQ(sent[i]["ok"], false);
    EXPECT_THAT(sent[i]["error"].get<std::string>(), HasSubstr("tarnwick-launcher")) << i;
  }
}

// Some of these texts have no usable id to answer to, so the test fixes no number of replies. It
// only demands that no body runs and that any reply is a failure.
TEST_F(Channel, MalformedRequestsAreRefusedOrIgnoredWithoutRunning) {
  const std::vector<std::string> texts = {
      "",
      "null",
      "[]",
      "\"text\"",
      "{",
      R"({"id":"1","cmd":"app_get_version"})",
      R"({"cmd":"app_get_version"})",
      R"({"id":1,"cmd":7})",
      R"({"id":1,"cmd":"store_get","args":[]})",
      R"({"id":1,"cmd":"store_get","args":{"key":1}})",
      R"({"id":1,"cmd":"store_set","args":{"key":"k"}})",
      std::string("\xff\xfe{\"id\":1}", 9),
  };
  for (const auto& t : texts) post(t);
  EXPECT_TRUE(ran.empty());
  for (const auto& reply : sent) EXPECT_EQ(reply["ok"], false) << reply.dump();
}

TEST_F(Channel, HugeMessagesAreAnsweredOrDroppedWithoutACrash) {
  // 64 MiB in one string, 64 MiB of garbage, and a million members.
  post(json({{"id", 1}, {"cmd", "store_get"}, {"args", {{"key", std::string(64 << 20, 'k')}}}})
           .dump());
  // No id can be read from this text, so it must be dropped without a reply.
  post(std::string(64 << 20, '{'));
  json many = json::object();
  for (int i = 0; i < 1000000; ++i) many["k" + std::to_string(i)] = i;
  post(json({{"id", 3}, {"cmd", "app_get_version"}, {"args", many}}).dump());
  // Three messages give two replies, so sent[1] belongs to id 3. That also shows the channel still
  // works after the garbage, and that undeclared members in args do not cause a refusal.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["ok"], true);
  EXPECT_EQ(sent[1]["id"], 3);
  EXPECT_EQ(sent[1]["ok"], true);
}

TEST_F(Channel, DeeplyNestedMessagesAreRefusedWithoutACrash) {
  // The host's main thread has an 8 MiB stack; so does this one. A value as deep as real
  // settings get is taken; anything far deeper is refused by its id, whether the depth sits
  // in the arguments or in a stored value, in arrays or in objects.
  auto nested = [](std::size_t depth, bool objects) {
    // For depth 2 this gives [[1]] or {"a":{"a":1}}.
    std::string open, close;
    for (std::size_t i = 0; i < depth; ++i) {
      open += objects ? "{\"a\":" : "[";
      close += objects ? "}" : "]";
    }
    return open + "1" + close;
  };
  // The message and its args add two levels around the 60, so 62 in all must still be accepted.
  post(R"({"id":1,"cmd":"store_set","args":{"key":"k","value":)" + nested(60, true) + "}}");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["ok"], true);
  EXPECT_EQ(ran, std::vector<std::string>{"store_set"});
  for (std::size_t depth : {1000u, 100000u, 1000000u}) {
    for (bool objects : {false, true}) {
      for (bool in_args : {false, true}) {
        SCOPED_TRACE(std::to_string(depth) + (objects ? " objects" : " arrays") +
                     (in_args ? " as args" : " as value"));
        sent.clear();
        // With arrays as args, the arguments also have the wrong type, yet the expected error is
        // the one about depth. The depth must therefore be judged before the argument types.
        post(in_args ? R"({"id":9,"cmd":"store_set","args":)" + nested(depth, objects) + "}"
                     : R"({"id":9,"cmd":"store_set","args":{"key":"k","value":)" +
                           nested(depth, objects) + "}}");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["id"], 9);
        EXPECT_EQ(sent[0]["ok"], false);
        EXPECT_THAT(sent[0]["error"].get<std::string>(), HasSubstr("nested deeper"));
      }
    }
  }
  // ran is not cleared between cases, so the single entry is the accepted store_set from the start
  // of the test.
  EXPECT_EQ(ran.size(), 1u);
  // Brackets inside strings are text, not nesting.
  sent.clear();
  // The key holds 100000 brackets, far more than the 1000 levels refused above. The value is ]\"{
  // and its backslash and quote are escaped in the message, so a depth count that misread the
  // escapes would think the string had ended and count the brace.
  post(json({{"id", 10},
             {"cmd", "store_set"},
             {"args", {{"key", std::string(100000, '[')}, {"value", "]\\\"{"}}}})
           .dump());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["ok"], true);
}

TEST(ShellOpenScope, LocalFilesScriptsAndRelativeAddressesAreRefused) {
  // Besides plain foreign schemes, the list tries mixed case, leading blanks, a line break inside
  // the scheme, paths without a scheme, and https with nothing after it or a space before the
  // colon.
  const std::vector<std::string> refused = {"file:///etc/passwd",
                                            "FILE:///C:/Windows/System32/cmd.exe",
                                            "file:/etc/passwd",
                                            "javascript:alert(1)",
                                            "JavaScript:alert(document.cookie)",
                                            " javascript:alert(1)",
                                            "\tjavascript:alert(1)",
                                            "java\nscript:alert(1)",
                                            "javascript://%0aalert(1)",
                                            "vbscript:msgbox(1)",
                                            "data:text/html,<script>alert(1)</script>",
                                            "/etc/passwd",
                                            "relative/page.html",
                                            "./index.html",
                                            "../../etc/passwd",
                                            "//evil.example/x",
                                            "C:\\Windows\\notepad.exe",
                                            "\\\\server\\share\\x.exe",
                                            "tarnwick-app://main/index.html",
                                            "smb://server/share",
                                            "ms-settings:",
                                            "",
                                            " ",
                                            "https://",
                                            "https ://example.test"};
  for (const auto& url : refused)
    EXPECT_FALSE(check_shell_open_url(url).is_ok()) << "opened: " << url;
  // A steam address passes here, though the host test expects the same scheme to open nothing when
  // it comes from a new-window link. The loopback address is fine to open, while a page loaded
  // from it is refused as a sender.
  const std::vector<std::string> allowed = {
      "https://example.test/page", "http://127.0.0.1:8787/cgu", "mailto:staff@example.test",
      "tel:+33100000000", "steam://run/1841660//+connect%20203.0.113.7:7777"};
  for (const auto& url : allowed)
    EXPECT_TRUE(check_shell_open_url(url).is_ok()) << "refused: " << url;
}

}  // namespace
