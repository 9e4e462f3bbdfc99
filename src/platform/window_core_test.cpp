// The window's decisions, with a recording page view in place of a web view and a clock the
// test moves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/page_delivery.hpp"
#include "platform/window_core.hpp"

namespace tarnwick::platform {
namespace {

using std::chrono::seconds;

// Because this origin is https, its own pages would also pass the external-link rule; the rows
// below that expect Load and Refuse hold only if the origin is compared first.
constexpr char kOrigin[] = "https://tarnwick-app.localhost";

struct NavigationCase {
  const char* url;
  Navigation navigation;
  Navigation new_window;
};

class Decisions : public ::testing::TestWithParam<NavigationCase> {};

// Each address is asked twice because the answers differ: an external link is refused as a
// navigation and sent to the browser as a new window, while an interface page is loaded and
// refused.
TEST_P(Decisions, FollowTheSharedTable) {
  const auto& c = GetParam();
  EXPECT_EQ(decide_navigation(c.url, kOrigin), c.navigation) << c.url;
  EXPECT_EQ(decide_new_window(c.url, kOrigin), c.new_window) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    WindowCore, Decisions,
    ::testing::Values(
        // The interface's own pages: loaded in place, never handed to the browser although
        // they are https addresses.
        NavigationCase{"https://tarnwick-app.localhost/", Navigation::Load, Navigation::Refuse},
        NavigationCase{"https://tarnwick-app.localhost/index.html#/boutique", Navigation::Load,
                       Navigation::Refuse},
        NavigationCase{"https://tarnwick-app.localhost?x=1", Navigation::Load, Navigation::Refuse},
        // Look-alikes of the origin are other sites: external links, never loaded.
        NavigationCase{"https://tarnwick-app.localhost.evil.example/", Navigation::Refuse,
                       Navigation::OpenInBrowser},
        NavigationCase{"https://tarnwick-app.localhost:8443/", Navigation::Refuse,
                       Navigation::OpenInBrowser},
        NavigationCase{"https://example.org/news", Navigation::Refuse, Navigation::OpenInBrowser},
        NavigationCase{"http://example.org/", Navigation::Refuse, Navigation::OpenInBrowser},
        NavigationCase{"mailto:staff@example.org", Navigation::Refuse, Navigation::OpenInBrowser},
        NavigationCase{"tel:+33100000000", Navigation::Refuse, Navigation::OpenInBrowser},
        // Anything that could start a program or read a file opens nothing.
        NavigationCase{"file:///etc/passwd", Navigation::Refuse, Navigation::Refuse},
        NavigationCase{"javascript:alert(1)", Navigation::Refuse, Navigation::Refuse},
        NavigationCase{"steam://run/1", Navigation::Refuse, Navigation::Refuse},
        NavigationCase{"about:blank", Navigation::Refuse, Navigation::Refuse},
        NavigationCase{"", Navigation::Refuse, Navigation::Refuse}));

// Reports what the core asked of the web view.
class RecordingView final : public PageView {
 public:
  // Nothing here calls back into the core, so a reload stays unfinished until the test itself
  // calls page_ready.
  void run_script(const std::string& script) override { scripts.push_back(script); }
  void reload() override { ++reloads; }
  void show_interface_stopped() override { ++stopped; }
  std::vector<std::string> scripts;
  int reloads = 0;
  int stopped = 0;
};

class Core : public ::testing::Test {
 protected:
  Core() {
    options.internal_origin = kOrigin;
    options.description.closable = true;
  }
  // Overwrites on_closed, on_new_window and on_message with the recorders; on_restart and serve
  // stay as the caller gave them. A further call replaces the core, and a reference from an
  // earlier call must not be used after it.
  WindowCore& make(WindowCallbacks callbacks = {}) {
    callbacks.on_closed = [this] { ++closed; };
    callbacks.on_new_window = [this](const std::string& url) { opened.push_back(url); };
    callbacks.on_message = [this](const PageMessage& m) { messages.push_back(m.text); };
    core = std::make_unique<WindowCore>(options, std::move(callbacks), [this] { return now; });
    core->attach(&view);
    return *core;
  }
  WindowOptions options;
  // Declared before core, and so destroyed after it: the core keeps only a raw pointer to the
  // view.
  RecordingView view;
  std::unique_ptr<WindowCore> core;
  CrashPolicy::Clock::time_point now{};
  int closed = 0;
  std::vector<std::string> opened;
  std::vector<std::string> messages;
};

TEST_F(Core, HostMessagesWaitForThePageThenRunInOrderAndAreDroppedAfterClose) {
  auto& w = make();
  w.post_to_page(R"({"event":"a"})");
  w.post_to_page(R"({"event":"b"})");
  EXPECT_TRUE(view.scripts.empty()) << "no page yet";
  w.page_ready();
  ASSERT_EQ(view.scripts.size(), 2u);
  EXPECT_EQ(view.scripts[0], page_delivery_script(R"({"event":"a"})"));
  EXPECT_EQ(view.scripts[1], page_delivery_script(R"({"event":"b"})"));
  w.page_loading();
  w.post_to_page(R"({"event":"c"})");
  EXPECT_EQ(view.scripts.size(), 2u) << "a new document is on its way";
  // Message c is still queued here; closed() discards it, so the page_ready that follows has
  // nothing to run.
  w.closed();
  w.page_ready();
  w.post_to_page(R"({"event":"d"})");
  EXPECT_EQ(view.scripts.size(), 2u) << "nothing reaches a closed window";
  EXPECT_EQ(w.waiting(), 0u) << "nor waits for it";
}

TEST_F(Core, PageMessagesAndLinksStopAtClose) {
  auto& w = make();
  w.message_from_page({"one", kOrigin + std::string("/"), true});
  w.new_window_requested("https://example.org/");
  // Refused although it is https: an interface page neither opens a window nor leaves for the
  // browser, so it is missing from opened below.
  w.new_window_requested("https://tarnwick-app.localhost/");
  w.closed();
  w.message_from_page({"two", kOrigin + std::string("/"), true});
  w.new_window_requested("https://example.org/after");
  EXPECT_EQ(messages, std::vector<std::string>{"one"});
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/"});
}

TEST_F(Core, RelancerAsksTheHostForItsRestartUntilTheWindowIsGone) {
  int restarts = 0;
  WindowCallbacks callbacks;
  callbacks.on_restart = [&] { ++restarts; };
  auto& w = make(std::move(callbacks));
  w.restart_requested();
  EXPECT_EQ(restarts, 1);
  w.closed();
  w.restart_requested();
  EXPECT_EQ(restarts, 1);
}

TEST_F(Core, OnClosedRunsOnce) {
  auto& w = make();
  w.closed();
  w.closed();
  EXPECT_EQ(closed, 1);
}

TEST_F(Core, ClosableGovernsTheSystemsCloseOnlyOnBothBackends) {
  for (const bool closable : {true, false}) {
    options.description.closable = closable;
    // A fresh core for each round, since one already built keeps its own copy of the options.
    auto& w = make();
    EXPECT_TRUE(w.may_close(CloseRequest::Host)) << closable;
    EXPECT_EQ(w.may_close(CloseRequest::System), closable);
  }
}

TEST_F(Core, ACrashedPageReloadsThreeTimesAMinuteThenTheInterfaceStops) {
  auto& w = make();
  w.page_ready();
  // Crashes fall at 0, 19 and 38 s, each finding fewer than three earlier reloads. The one at 57 s
  // finds all three still younger than 60 s, so no reload is left.
  for (int crash = 1; crash <= 3; ++crash) {
    w.page_ended();
    EXPECT_EQ(view.reloads, crash);
    now += seconds(19);
  }
  EXPECT_EQ(view.stopped, 0);
  w.page_ended();  // the fourth within 57 s
  EXPECT_EQ(view.reloads, 3);
  EXPECT_EQ(view.stopped, 1);
}

TEST_F(Core, CrashesFurtherApartThanAMinuteAlwaysReload) {
  auto& w = make();
  // Crashes come at 0, 21, 42, 63 s and so on. At 63 s the reload at 0 has aged out, leaving two,
  // so the new one is the third; every later crash finds two again.
  for (int crash = 0; crash < 10; ++crash) {
    w.page_ended();
    now += seconds(21);  // three within any 60 s, never four
  }
  EXPECT_EQ(view.reloads, 10);
  EXPECT_EQ(view.stopped, 0);
}

TEST_F(Core, AReloadedPageWaitsForItsNewDocumentBeforeHostMessages) {
  auto& w = make();
  w.page_ready();
  w.page_ended();
  // The crash already cleared readiness, with no page_loading call, so this message waits instead
  // of going to the dead page.
  w.post_to_page("{}");
  EXPECT_TRUE(view.scripts.empty());
  w.page_ready();
  EXPECT_EQ(view.scripts.size(), 1u);
}

// Reports run at 0, 5 and on to 25 s, all under the 30 s bound counted from the first. The loop
// leaves the clock at 30 s, where the next report reaches the bound exactly and is treated as a
// crash.
TEST_F(Core, AnUnresponsivePageIsGivenTheBoundBeforeItCountsAsACrash) {
  auto& w = make();
  // WebView2 repeats the report every few seconds while the page is stuck.
  for (int report = 0; now - CrashPolicy::Clock::time_point{} < kUnresponsiveBound; ++report) {
    w.page_unresponsive();
    now += seconds(5);
  }
  EXPECT_EQ(view.reloads, 0) << "reloaded before the bound";
  w.page_unresponsive();
  EXPECT_EQ(view.reloads, 1);
}

TEST_F(Core, APageThatAnswersAgainStartsTheBoundAfresh) {
  auto& w = make();
  w.page_unresponsive();
  now += kUnresponsiveBound - seconds(1);
  // The message at 29 s clears the first report, so the one that follows starts a new count. At 58
  // s only 29 s have passed since then; counted from 0 the page would have been reloaded.
  w.message_from_page({"{}", kOrigin + std::string("/"), true});
  w.page_unresponsive();
  now += kUnresponsiveBound - seconds(1);
  w.page_unresponsive();
  EXPECT_EQ(view.reloads, 0);
}

TEST_F(Core, NothingHappensToAClosedWindowsPage) {
  auto& w = make();
  w.closed();
  // On an open window this first crash would reload the page, so the zeros below come from the
  // closed check.
  w.page_ended();
  EXPECT_EQ(view.reloads, 0);
  EXPECT_EQ(view.stopped, 0);
}

}  // namespace
}  // namespace tarnwick::platform
