// The real host (GTK + WebKitGTK under Xvfb) carrying a hostile page: another origin in a
// frame, the window navigated away by crafted links, dangerous addresses for the system
// browser and for shell_open, commands outside the permission set, a huge and a deeply
// nested message, and the session token stored through the channel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "harness.hpp"

namespace {

using hardening::LoopbackServer;
using hardening::TempTree;
using nlohmann::json;
using ::testing::HasSubstr;
using ::testing::Not;
namespace fs = std::filesystem;

// Reads one top-level key from the settings file while a launcher may be writing it. Callers poll
// it through eventually, so nothing here may throw.
std::optional<json> stored(const fs::path& file, const std::string& key) {
  // The false argument turns a parse error into a discarded value instead of an exception. A
  // missing file reads as empty text and ends the same way, as does a half-written one.
  auto doc = json::parse(hardening::read_text(file), nullptr, false);
  // A key that is present with a null value still counts as stored.
  if (!doc.is_object() || !doc.contains(key)) return std::nullopt;
  return doc[key];
}

// The settings file of a launcher started in `tree`, set to record every link handed to it
// (what the hand-over tests read back).
fs::path settings_collecting_links(const TempTree& tree) {
  ::setenv("NO_AT_BRIDGE", "1", 1);
  const fs::path settings = tree.root() / "config" / "com.ostrelyn.launcher" / "settings.json";
  // The launcher has not run yet, so the folder must be made here or the write below would have
  // nowhere to go.
  fs::create_directories(settings.parent_path());
  hardening::write_text(settings, json({{"collectLinks", true}}).dump());
  return settings;
}

TEST(HostUnderAbuse, AForeignOriginCannotReachTheChannelAndNothingDangerousLeaves) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run -a)";
  TempTree tree;
  LoopbackServer server;
  std::mutex m;
  std::vector<std::string> hits;
  // The foreign pages try the channel and tell the server whether they could.
  const std::string foreign =
      "<!doctype html><script>"
      "let h = false; addEventListener('tarnwick-channel-here', () => (h = true));"
      "dispatchEvent(new Event('tarnwick-channel-hello'));"
      "fetch('/ran?channel=' + h);"
      "dispatchEvent(new CustomEvent('tarnwick-request', {detail: JSON.stringify({id: 1, cmd: "
      "'store_set', args: {key: 'pwned', value: location.href}})}));"
      "</script>";
  for (const char* path : {"/frame.html", "/nav.html", "/nav2.html", "/nav3.html"}) {
    server.route(path, [&, path = std::string(path)](int fd) {
      {
        std::lock_guard lock(m);
        hits.push_back(path);
      }
      LoopbackServer::send_all(fd,
                               LoopbackServer::head(200, "text/html", foreign.size()) + foreign);
    });
  }

  // A recording stand-in for the system's default handler.
  const fs::path bin = tree.root() / "bin";
  fs::create_directories(bin);
  const fs::path opened = tree.root() / "opened.txt";
  hardening::write_text(bin / "xdg-open",
                        "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + opened.string() + "\"\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  ::setenv("PATH", (bin.string() + ":" + std::getenv("PATH")).c_str(), 1);
  ::setenv("NO_AT_BRIDGE", "1", 1);

  const std::string token =
      "eyJhbGciOiJIUzI1NiJ9.host-abuse-" + std::to_string(::getpid()) + ".c2ln";
  const fs::path settings = tree.root() / "config" / "com.ostrelyn.launcher" / "settings.json";
  fs::create_directories(settings.parent_path());
  // The link table: what a _blank link or window.open asks for, and whether the system
  // browser gets it. WebKit hands over addresses already parsed, so an upper-case scheme
  // arrives in lower case; everything else outside the four prefixes opens nothing.
  const std::pair<const char*, const char*> links[] = {
      {"https://example.test/a", "https://example.test/a"},
      {"http://example.test/b", "http://example.test/b"},
      {"mailto:staff@example.test", "mailto:staff@example.test"},
      {"tel:+33100000000", "tel:+33100000000"},
      {"HTTPS://example.test/upper", "https://example.test/upper"},
      {"steam://rungameid/1936830", nullptr},
      {"javascript:alert(1)", nullptr},
      {"relative/page.html", nullptr},
      {"file:///etc/passwd", nullptr},
      {"vbscript:x", nullptr},
      {"data:text/html,<script>1</script>", nullptr},
      {"tarnwick://boutique/success", nullptr},
  };
  const std::pair<const char*, const char*> opened_by_script[] = {
      {"https://example.test/open", "https://example.test/open"},
      {"steam://rungameid/1", nullptr},
      {"file:///etc/shadow", nullptr},
  };
  json link_list = json::array(), open_list = json::array();
  std::multiset<std::string> expected_opened{"steam://rungameid/1936830",
                                             "https://example.test/last"};
  for (const auto& [href, leaves] : links) {
    link_list.push_back(href);
    if (leaves) expected_opened.insert(leaves);
  }
  for (const auto& [href, leaves] : opened_by_script) {
    open_list.push_back(href);
    if (leaves) expected_opened.insert(leaves);
  }
  hardening::write_text(settings, json({{"abuseSetup",
                                         {{"base", server.url("")},
                                          {"token", token},
                                          {"links", link_list},
                                          {"opened", open_list}}}})
                                      .dump());

  const fs::path output = tree.root() / "host-output.txt";
  hardening::Child host({HARDENING_HOST}, output);
  ASSERT_GT(host.pid(), 0);

  std::optional<json> report;
  ASSERT_TRUE(hardening::eventually([&] {
    return (report = stored(settings, "abuseReport")).has_value();
  })) << hardening::read_text(output);
  ASSERT_FALSE(report->contains("failed")) << report->dump();
  EXPECT_EQ((*report)["origin"], "tarnwick-app://main");

  for (auto& [url, outcome] : (*report)["shell"].items()) {
    EXPECT_EQ(outcome["ok"], false) << url;
    EXPECT_THAT(outcome["error"].get<std::string>(), HasSubstr("Refused to open")) << url;
  }
  EXPECT_THAT((*report)["outside"]["error"].get<std::string>(), HasSubstr("tarnwick-launcher"));
  EXPECT_THAT((*report)["unknown"]["error"].get<std::string>(), HasSubstr("tarnwick-launcher"));
  EXPECT_EQ((*report)["huge"]["ok"], true);
  EXPECT_THAT((*report)["deep"]["error"].get<std::string>(), HasSubstr("nested deeper"));
  EXPECT_EQ((*report)["steam"]["ok"], true) << (*report)["steam"].dump();
  for (const char* unparsable : {"surrogate", "cutShort"}) {
    EXPECT_EQ((*report)[unparsable]["ok"], false) << unparsable;
    EXPECT_THAT((*report)[unparsable]["error"].get<std::string>(), HasSubstr("malformed request"))
        << unparsable;
  }
  EXPECT_EQ((*report)["token"]["ok"], true) << (*report)["token"].dump();

  // The navigation attempts were turned away and the page stayed on the internal origin.
  std::optional<json> after;
  ASSERT_TRUE(hardening::eventually(
      [&] { return (after = stored(settings, "afterNavigation")).has_value(); }));
  EXPECT_EQ(*after, (*report)["hrefBefore"]);
  // One opener works through the new-window links in order, so once the last one is out,
  // every earlier one is decided.
  std::string opened_text;
  ASSERT_TRUE(hardening::eventually([&] {
    opened_text = hardening::read_text(opened);
    return opened_text.find("https://example.test/last") != std::string::npos;
  })) << hardening::read_text(output);
  std::multiset<std::string> got_opened;
  std::istringstream opened_lines(opened_text);
  for (std::string line; std::getline(opened_lines, line);) got_opened.insert(line);
  EXPECT_EQ(got_opened, expected_opened);

  // This start's log file: its start-up line, the page's console warnings and errors, and no
  // token.
  const fs::path logs = tree.root() / "state" / "com.ostrelyn.launcher" / "logs";
  std::string start_log;
  ASSERT_TRUE(hardening::eventually([&] {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(logs, ec))
      start_log = hardening::read_text(entry.path());
    return start_log.find("abuse page: token lines printed") != std::string::npos;
  })) << start_log;
  EXPECT_THAT(start_log, HasSubstr("tarnwick 1.0.5"));
  EXPECT_THAT(start_log, HasSubstr("abuse page: started"));
  EXPECT_THAT(start_log, HasSubstr("Authorization: [redacted]"));
  EXPECT_THAT(start_log, HasSubstr("token=[redacted]"));
  EXPECT_THAT(start_log, Not(HasSubstr("host-abuse-")));

  host.kill_now();
  host.wait();
  {
    std::lock_guard lock(m);
    EXPECT_TRUE(hits.empty()) << "a foreign page was loaded: " << ::testing::PrintToString(hits);
  }
  EXPECT_FALSE(stored(settings, "pwned").has_value());
  EXPECT_FALSE(stored(settings, "fromSubFrame").has_value()) << "a sub-frame reached the channel";
  const std::string file_text = hardening::read_text(settings);
  const std::string log_text = hardening::read_text(output);
  EXPECT_THAT(file_text, Not(HasSubstr("host-abuse-")));
  EXPECT_THAT(file_text, HasSubstr("tarnwick-protected:v1:"));
  EXPECT_THAT(log_text, Not(HasSubstr("host-abuse-")));
  EXPECT_THAT(log_text,
              HasSubstr("blocked a navigation away from the interface to " + server.url("/nav")));
  EXPECT_THAT(log_text, HasSubstr("refused a channel message from a sub-frame"));
  for (const auto& entry : fs::recursive_directory_iterator(tree.root())) {
    if (entry.is_regular_file() && entry.file_size() < (64 << 20)) {
      EXPECT_THAT(hardening::read_text(entry.path()), Not(HasSubstr("host-abuse-")))
          << entry.path();
    }
  }
  std::printf(
      "[ hardening ] real host: 1 foreign frame and 1 own sub-frame refused, 3 navigations, %zu "
      "pop-up links "
      "(%zu reached the browser), 6 shell_open addresses, 2 refused commands, 2 unparsable "
      "requests answered, 1 huge "
      "and 1 deep message: no foreign page loaded, nothing dangerous opened, token only protected "
      "on disk and absent "
      "from %zu bytes of host output and the %zu-byte log file\n",
      std::size(links) + std::size(opened_by_script) + 1, expected_opened.size() - 1,
      log_text.size(), start_log.size());
}

}  // namespace

namespace {

TEST(FiftyRealLaunchersAtOnce, OneWindowStaysAndEveryHandedOverLinkReachesIt) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run -a)";
  TempTree tree;
  const fs::path settings = settings_collecting_links(tree);

  constexpr int kStarts = 50;
  std::vector<std::unique_ptr<hardening::Child>> starts;
  for (int i = 0; i < kStarts; ++i) {
    starts.push_back(std::make_unique<hardening::Child>(
        std::vector<std::string>{HARDENING_HOST,
                                 "tarnwick://boutique/success?session=" + std::to_string(i)},
        tree.root() / ("start-" + std::to_string(i) + ".txt")));
  }
  ASSERT_TRUE(hardening::eventually([&] {
    int running = 0;
    for (auto& s : starts) running += s->running() ? 1 : 0;
    return running <= 1;
  })) << "more than one launcher kept running";
  int primary = -1;
  for (int i = 0; i < kStarts; ++i) {
    if (starts[i]->running()) {
      ASSERT_EQ(primary, -1);
      primary = i;
    } else {
      EXPECT_EQ(starts[i]->status(), 0)
          << "start " << i << ": "
          << hardening::read_text(tree.root() / ("start-" + std::to_string(i) + ".txt"));
    }
  }
  ASSERT_NE(primary, -1) << "no launcher kept running";

  // Every other start's link, once each; the primary's own start link is not a handover.
  std::set<std::string> expected;
  for (int i = 0; i < kStarts; ++i)
    if (i != primary) expected.insert("tarnwick://boutique/success?session=" + std::to_string(i));
  std::optional<json> links;
  const bool all = hardening::eventually([&] {
    links = stored(settings, "links");
    return links && links->size() >= expected.size();
  });
  std::set<std::string> got;
  if (links) {
    for (const auto& l : *links) {
      EXPECT_TRUE(got.insert(l.get<std::string>()).second) << "twice: " << l;
    }
  }
  EXPECT_TRUE(all) << "received " << got.size() << " of " << expected.size() << " links";
  EXPECT_EQ(got, expected);
  starts[primary]->kill_now();
  starts[primary]->wait();
  std::printf(
      "[ hardening ] real launchers: %d started at once, 1 kept running, %zu of %zu handed-over "
      "links reached it\n",
      kStarts, got.size(), expected.size());
}

}  // namespace

namespace {

// A holder that takes the hand-over and never answers (stopped), then one that died.
TEST(RealLauncherHolder, ASilentHolderRefusesTheNextStartAndADeadOneIsReplaced) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display (xvfb-run -a)";
  TempTree tree;
  const fs::path settings = settings_collecting_links(tree);

  // Started without a link, so a links entry in the settings can only come from a later start.
  auto holder = std::make_unique<hardening::Child>(std::vector<std::string>{HARDENING_HOST},
                                                   tree.root() / "holder.txt");
  // Stopping the holder before it listens would test something else: the next start has to find a
  // launcher that is already in place.
  ASSERT_TRUE(hardening::eventually([&] { return stored(settings, "listening").has_value(); }))
      << hardening::read_text(tree.root() / "holder.txt");

  // Stopped, the holder still accepts the connection but never answers it.
  ::kill(holder->pid(), SIGSTOP);
  // The holder is stopped and cannot write, so a difference from this copy could only come from
  // the refused start.
  const std::string before = hardening::read_text(settings);
  hardening::Child refused({HARDENING_HOST, "tarnwick://boutique/success?session=refused"},
                           tree.root() / "refused.txt");
  // The refused start has to give up by itself within the wait, although the holder never answers.
  ASSERT_TRUE(hardening::eventually([&] { return !refused.running(); }));
  const std::string refusal = hardening::read_text(tree.root() / "refused.txt");
  EXPECT_NE(refused.status(), 0);
  // The message must appear in both French and English.
  EXPECT_THAT(refusal, HasSubstr("Tarnwick est déjà ouvert mais ne répond pas"));
  EXPECT_THAT(refusal, HasSubstr("Tarnwick is already open but does not answer"));
  EXPECT_EQ(hardening::read_text(settings), before) << "the refused start wrote to the settings";
  ::kill(holder->pid(), SIGCONT);
  EXPECT_TRUE(holder->running()) << "one launcher runs, the holder";
  // The refused link must not have been recorded by the holder either.
  EXPECT_FALSE(stored(settings, "links").has_value());

  // Killed, the holder leaves its socket behind: the next start takes the lock over, and
  // the link it carries, meant for the dead one, reaches its own page.
  holder->kill_now();
  // Collects the dead process before the next start, so the new launcher cannot meet one that is
  // still ending.
  holder->wait();
  const std::string link = "tarnwick://boutique/success?session=after-crash";
  hardening::Child next({HARDENING_HOST, link}, tree.root() / "next.txt");
  std::optional<json> links;
  ASSERT_TRUE(hardening::eventually([&] {
    return (links = stored(settings, "links")).has_value();
  })) << hardening::read_text(tree.root() / "next.txt");
  // Exactly one link: the new start's own. The earlier one, with session=refused, must not turn up
  // here.
  EXPECT_EQ(*links, json::array({link}));
  // It must stay open as the new holder, and not end after delivering its link.
  EXPECT_TRUE(next.running());
  next.kill_now();
  next.wait();
  std::printf(
      "[ hardening ] real launchers: a silent holder made the next start end with %d and its "
      "message; "
      "a killed holder was replaced by the next start, which received its own link\n",
      refused.status().value_or(0));
}

}  // namespace
