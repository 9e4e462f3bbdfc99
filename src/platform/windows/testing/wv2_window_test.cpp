// The real WebView2 window (wv2_window.cpp) under wine, against the fake runtime: creation at
// any timing and with every documented failure, what it serves, which messages and links it
// passes on, its settings, a second start during creation, crashed and hung pages, the window
// procedure, and nothing of the runtime left alive once it is closed.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/origin.hpp"
#include "fake_webview2.hpp"
#include "platform/page_delivery.hpp"
#include "platform/ui_loop.hpp"
#include "platform/window_core.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {
namespace {

using fake::Runtime;
using fake::Timing;

constexpr char kOrigin[] = "https://tarnwick-app.localhost";
constexpr char kEntry[] = "https://tarnwick-app.localhost/index.html";

// Runs the thread's messages until `done` holds, for at most five seconds.
bool pump_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  MSG message;
  // The condition is tested before any message is taken, so one that already holds dispatches
  // nothing.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Tested again after the queue is drained, so a condition just met does not cost another wait.
    if (done()) break;
    // Waits on no handle, only for new input, and for 20 ms at most, so that the deadline and a
    // condition that changes without a message are still looked at.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return true;
}

// Runs what is already queued.
void pump() {
  bool once = false;
  // The exchange gives false the first time and true the second: the loop drains the queue once,
  // then leaves at its inner test without waiting or reaching the deadline. The loop below takes
  // what was posted since.
  pump_until([&] { return std::exchange(once, true); });
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Every text of a window and of its controls, joined.
std::string texts_of(HWND window) {
  std::string all;
  const auto add = [&all](HWND w) {
    wchar_t text[1024];
    GetWindowTextW(w, text, 1024);
    // The line break keeps two neighbouring texts from forming a match that neither window shows.
    // A text is cut at 1023 characters by the buffer.
    all += win32::narrow_lossy(text) + "\n";
  };
  add(window);
  // The callback is a plain function pointer, so its lambda can capture nothing and cannot use
  // add: the string travels through the LPARAM. Returning TRUE goes on to the next child, and
  // children of children are visited too.
  EnumChildWindows(
      window,
      [](HWND child, LPARAM into) -> BOOL {
        wchar_t text[1024];
        GetWindowTextW(child, text, 1024);
        *reinterpret_cast<std::string*>(into) += win32::narrow_lossy(text) + "\n";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&all));
  return all;
}

// Each test makes a Runtime of its own, opens a window on it, raises the runtime's events by hand
// and reads what the callbacks recorded here. The Runtime is local to the test while the window is
// a member, so tests end with close_and_check, which lets the window go while its runtime still
// exists.
class WebView2Window : public ::testing::Test {
 protected:
  // An empty result is success. The parameterised suites below inherit this, so a run that covers
  // several of them calls init_ui once for each, and each call must succeed.
  static void SetUpTestSuite() { ASSERT_FALSE(init_ui().has_value()); }

  // Several tests rest on these values: 800 by 500 becomes 1200 by 750 at 150 %, #102030 becomes
  // the controller's background of 0x10, 0x20 and 0x30, and the application id names the data
  // folder.
  WindowOptions options() const {
    WindowOptions o;
    o.description.label = "main";
    o.description.title = "Tarnwick";
    o.description.entry_url = kEntry;
    o.description.width = 800;
    o.description.height = 500;
    o.description.minimizable = true;
    o.description.closable = closable;
    o.description.background = "#102030";
    o.internal_scheme = "tarnwick-app";
    o.internal_host = "main";
    o.internal_origin = kOrigin;
    o.app_id = "com.ostrelyn.launcher";
    return o;
  }

  // Gives nothing back because the ASSERT macros can only leave a void function; the window goes
  // into the member instead. The callbacks capture the fixture, so it must outlive the window.
  void open(Runtime& runtime, bool developer = false) {
    WindowCallbacks callbacks;
    // The path arrives without origin or leading slash. Only the two 200 answers carry a policy,
    // which the csp column of the Serving cases repeats.
    callbacks.serve = [](const std::string& path) -> SchemeResponse {
      if (path == "index.html")
        return {200,
                "text/html; charset=utf-8",
                "<!doctype html>",
                {{"Content-Security-Policy", "default-src 'self'"}}};
      if (path == "assets/app.js")
        return {200,
                "text/javascript; charset=utf-8",
                "export {};",
                {{"Content-Security-Policy", "default-src 'self'"}}};
      return {404, "text/plain; charset=utf-8", "Not found", {}};
    };
    callbacks.on_message = [this](const PageMessage& m) { messages.push_back(m); };
    callbacks.on_new_window = [this](const std::string& url) { opened.push_back(url); };
    // A count and not a flag, so that a close reported twice shows as 2.
    callbacks.on_closed = [this] { ++closed; };
    auto entry = runtime.entry();
    entry.developer_features = developer;
    auto made = create_webview2_window(options(), std::move(callbacks), std::move(entry));
    ASSERT_TRUE(made) << made.error();
    window = std::move(*made);
  }

  // The window is made and its web view attached.
  void open_ready(Runtime& runtime) {
    // Needs a Runtime whose two creation steps answer during the call, as the default one does.
    // The two events then play a page load in its real order; until the second one, host messages
    // wait in the window.
    open(runtime);
    ASSERT_NE(runtime.webview(), nullptr);
    runtime.webview()->raise_navigation_starting(kEntry);
    runtime.webview()->raise_dom_content_loaded();
  }

  // Asked for afresh at each use, since the window behind it can change: after a missing runtime
  // it is the notice, and the first frame is gone. Needs a window that was made.
  HWND frame() const { return static_cast<HWND>(window->native_handle()); }

  // Nothing of the runtime outlives the window: every object and handler let go.
  static void expect_nothing_alive(const Runtime& runtime) {
    EXPECT_EQ(runtime.ledger().objects, 0) << "fake COM objects still alive";
    EXPECT_EQ(runtime.ledger().handlers, 0) << "handlers still held by the runtime";
    EXPECT_EQ(runtime.ledger().handlers_leaked, 0) << "handlers still referenced elsewhere";
  }

  // A window that has already reported its end gets no second WM_CLOSE. The object is destroyed
  // before the ledger is read, with a pump between them, because releases may still be queued.
  void close_and_check(Runtime& runtime) {
    if (window && !closed) {
      SendMessageW(frame(), WM_CLOSE, 0, 0);
      pump();
    }
    window.reset();
    pump();
    expect_nothing_alive(runtime);
  }

  // Read by options(), so a test changes it before it opens the window.
  bool closable = true;
  std::unique_ptr<Window> window;
  std::vector<PageMessage> messages;
  std::vector<std::string> opened;
  // close_and_check also reads this to learn whether the window is still open; a test that opens a
  // second window must set it back to 0.
  int closed = 0;
};

// Creation ------------------------------------------------------------------------------

struct TimingCase {
  // The environment is made first and the controller from it. Later holds a step's answer back
  // until the test calls the matching complete function; AtOnce gives it while the window is being
  // created.
  Timing environment;
  Timing controller;
};

// Runs one creation under the four pairs of timings; the end state must be the same whichever step
// was late.
class Creation : public WebView2Window, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(Creation, ShowsTheFrameAtOnceThenLoadsTheInterface) {
  Runtime runtime({GetParam().environment, S_OK, false, GetParam().controller});
  open(runtime);
  // Painted in the page's colour before any web view exists.
  EXPECT_TRUE(IsWindowVisible(frame()));
  // Without an environment there can be no controller, so a late environment leaves no web view
  // even when the controller would answer at once.
  if (GetParam().environment == Timing::Later) {
    EXPECT_EQ(runtime.webview(), nullptr);
    ASSERT_TRUE(runtime.complete_environment());
  }
  // With both steps late, the environment's answer alone is not enough: there is still no web view
  // here, and only the second completion brings it.
  if (GetParam().controller == Timing::Later) {
    EXPECT_EQ(runtime.webview(), nullptr);
    ASSERT_TRUE(runtime.complete_controller());
  }
  ASSERT_NE(runtime.webview(), nullptr);
  auto* view = runtime.webview();
  // Compared as a whole list, so a second navigation fails as much as a wrong address.
  EXPECT_EQ(view->navigations,
            std::vector<std::wstring>{L"https://tarnwick-app.localhost/index.html"});
  EXPECT_EQ(view->filters, std::vector<std::wstring>{L"https://tarnwick-app.localhost/*"});
  // The page's console reaches the log from the first document on.
  using DocumentScripts = std::vector<std::pair<std::string, std::size_t>>;
  EXPECT_EQ(view->document_scripts, (DocumentScripts{{page_start_script(), 0}}));
  EXPECT_EQ(runtime.controller()->parent, frame());
  ASSERT_TRUE(runtime.controller()->background.has_value());
  EXPECT_EQ(runtime.controller()->background->R, 0x10);
  EXPECT_EQ(runtime.controller()->background->G, 0x20);
  EXPECT_EQ(runtime.controller()->background->B, 0x30);
  RECT client{};
  GetClientRect(frame(), &client);
  // back() on an empty list is undefined, hence the fatal check first. A client rectangle starts
  // at 0,0, so its right and bottom edges are its width and height.
  ASSERT_FALSE(runtime.controller()->bounds.empty());
  EXPECT_EQ(runtime.controller()->bounds.back().right, client.right);
  EXPECT_EQ(runtime.controller()->bounds.back().bottom, client.bottom);
  // Only the end of the path is compared, as the folder above it depends on the machine and the
  // user.
  EXPECT_NE(runtime.data_folder().find(L"\\com.ostrelyn.launcher\\WebView2"), std::wstring::npos);
  close_and_check(runtime);
  EXPECT_EQ(closed, 1);
}

INSTANTIATE_TEST_SUITE_P(WebView2Window, Creation,
                         ::testing::Values(TimingCase{Timing::AtOnce, Timing::AtOnce},
                                           TimingCase{Timing::Later, Timing::AtOnce},
                                           TimingCase{Timing::AtOnce, Timing::Later},
                                           TimingCase{Timing::Later, Timing::Later}));

// The first two keep the window open with a notice and report nothing; Reported hands one failure
// to the runtime entry and closes the window by itself.
enum class Outcome { RuntimeMissing, RuntimeTooOld, Reported };

struct FailureCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits only.
  const char* name;
  fake::Plan plan;
  Outcome outcome;
  // Read for Reported alone; the notice cases leave it empty.
  const char* code;  // in the reported text
};

class CreationFailure : public WebView2Window, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CreationFailure, ShowsTheNoticeOrSaysWhatFailedWithItsCode) {
  const auto& c = GetParam();
  Runtime runtime(c.plan);
  open(runtime);
  // The results are ignored on purpose: which step is still pending, if any, depends on the plan
  // of the case.
  runtime.complete_environment();
  runtime.complete_controller();
  pump();
  switch (c.outcome) {
    case Outcome::RuntimeMissing:
    case Outcome::RuntimeTooOld: {
      EXPECT_TRUE(runtime.failures().empty());
      EXPECT_EQ(closed, 0) << "the notice keeps the launcher open";
      const std::string texts = texts_of(frame());
      const bool missing = c.outcome == Outcome::RuntimeMissing;
      EXPECT_NE(texts.find(missing ? "n'est pas installé" : "est trop ancien"), std::string::npos)
          << texts;
      EXPECT_NE(texts.find(missing ? "is not installed" : "is too old"), std::string::npos)
          << texts;
      EXPECT_NE(texts.find("Télécharger WebView2 / Download WebView2"), std::string::npos);
      // The page's messages have no page: they go to standard error, not to a web view.
      window->post_to_page(R"({"event":"x"})");
      // Searches top-level windows by class, so a frame left over from another test would fail
      // this as well.
      EXPECT_EQ(FindWindowW(L"TarnwickWindow", nullptr), nullptr) << "the frame is gone";
      SendMessageW(frame(), WM_CLOSE, 0, 0);
      pump();
      EXPECT_EQ(closed, 1);
      break;
    }
    case Outcome::Reported:
      // Fatal, because the lines below read the first element. Both languages must carry the code,
      // so that either text is enough to look the failure up.
      ASSERT_EQ(runtime.failures().size(), 1u);
      EXPECT_NE(runtime.failures()[0].english.find(c.code), std::string::npos)
          << runtime.failures()[0].english;
      EXPECT_NE(runtime.failures()[0].french.find(c.code), std::string::npos);
      EXPECT_EQ(closed, 1) << "the launcher ends after saying why";
      break;
  }
  close_and_check(runtime);
  // Checked again once the window object is gone: destroying it must not report the close a second
  // time.
  EXPECT_EQ(closed, 1);
}

// With in_call the creating function itself returns the code; otherwise the call succeeds and the
// handler receives it. The window must treat both the same way, as the two NotFound cases check.
fake::Plan failing_environment(HRESULT hr, bool in_call = false) {
  fake::Plan plan;
  plan.environment_result = hr;
  plan.environment_call_fails = in_call;
  return plan;
}
fake::Plan failing_controller(HRESULT hr) {
  fake::Plan plan;
  plan.controller_result = hr;
  return plan;
}
// The numbers are the newest interface versions the fake offers. A web view at 1 lacks
// DOMContentLoaded, which came with ICoreWebView2_2, and settings at 2 lack the browser
// accelerator keys of ICoreWebView2Settings3.
fake::Plan old_runtime(int webview_version, int settings_version) {
  fake::Plan plan;
  plan.webview_version = webview_version;
  plan.settings_version = settings_version;
  return plan;
}

INSTANTIATE_TEST_SUITE_P(
    WebView2Window, CreationFailure,
    ::testing::Values(
        FailureCase{"NotFoundFromTheCall",
                    failing_environment(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), true),
                    Outcome::RuntimeMissing, ""},
        FailureCase{"NotFoundFromTheHandler",
                    failing_environment(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)),
                    Outcome::RuntimeMissing, ""},
        FailureCase{"ProductUninstalled",
                    failing_environment(HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED)),
                    Outcome::RuntimeMissing, ""},
        FailureCase{"EnvironmentWithoutAnInterface", failing_environment(E_NOINTERFACE),
                    Outcome::RuntimeTooOld, ""},
        FailureCase{"WebViewWithoutDomEvents", old_runtime(1, 9), Outcome::RuntimeTooOld, ""},
        FailureCase{"SettingsWithoutBrowserKeys", old_runtime(19, 2), Outcome::RuntimeTooOld, ""},
        FailureCase{"AccessDenied", failing_environment(E_ACCESSDENIED), Outcome::Reported,
                    "0x80070005"},
        FailureCase{"ControllerFails", failing_controller(E_FAIL), Outcome::Reported, "0x80004005"},
        FailureCase{"WrongApartment", failing_environment(RPC_E_CHANGED_MODE, true),
                    Outcome::Reported, "0x80010106"}),
    [](const auto& failure) { return std::string(failure.param.name); });

// What the window serves -----------------------------------------------------------------

struct ServedCase {
  const char* url;
  int status;
  // Only the start of the type: "text/html" is found in a header that goes on with ";
  // charset=utf-8".
  const char* mime;
  bool csp;
};

class Serving : public WebView2Window, public ::testing::WithParamInterface<ServedCase> {};

TEST_P(Serving, AnswersEveryRequestOfTheOriginWithStatusTypeAndPolicy) {
  Runtime runtime;
  open_ready(runtime);
  // An empty answer means that no handler replied and the request would have gone out to the
  // network.
  const auto answer = runtime.webview()->raise_request(GetParam().url);
  ASSERT_TRUE(answer.has_value()) << "left to the network";
  EXPECT_EQ(answer->status, GetParam().status);
  EXPECT_NE(answer->headers.find(std::string("Content-Type: ") + GetParam().mime),
            std::string::npos)
      << answer->headers;
  // Compares presence with the expected flag, so a policy on a 404 fails just as a missing one on
  // a 200 does.
  EXPECT_EQ(
      answer->headers.find("Content-Security-Policy: default-src 'self'") != std::string::npos,
      GetParam().csp)
      << answer->headers;
  close_and_check(runtime);
}

// The last address has a path that serve knows but another host, and must still get 404: the path
// alone does not decide.
INSTANTIATE_TEST_SUITE_P(
    WebView2Window, Serving,
    ::testing::Values(
        ServedCase{"https://tarnwick-app.localhost/index.html", 200, "text/html", true},
        ServedCase{"https://tarnwick-app.localhost/assets/app.js", 200, "text/javascript", true},
        ServedCase{"https://tarnwick-app.localhost/missing.png", 404, "text/plain", false},
        ServedCase{"https://elsewhere.localhost/index.html", 404, "text/plain", false}));

TEST_F(WebView2Window, AResponseThatCannotBeMadeAnswers500AndNeverFallsThrough) {
  Runtime runtime;
  open_ready(runtime);
  // One failure only: it is spent on the page's own response, which leaves the 500 able to be
  // made.
  runtime.fail_responses(1);
  const auto answer = runtime.webview()->raise_request("https://tarnwick-app.localhost/index.html");
  ASSERT_TRUE(answer.has_value()) << "left to the network";
  EXPECT_EQ(answer->status, 500);
  close_and_check(runtime);
}

// Messages and links ---------------------------------------------------------------------

TEST_F(WebView2Window, PassesTheTopDocumentsTextsWithTheirSourceAndNothingElse) {
  Runtime runtime;
  open_ready(runtime);
  // The window hands on the second message too, although it comes from a foreign page: it reports
  // the source and leaves the refusal to is_internal_document. The third holds no text and is
  // dropped by the window itself.
  runtime.webview()->raise_message("https://tarnwick-app.localhost/index.html", "{\"id\":1}");
  runtime.webview()->raise_message("https://evil.example/", "{\"id\":2}");
  runtime.webview()->raise_message("https://tarnwick-app.localhost/index.html", std::nullopt);
  ASSERT_EQ(messages.size(), 2u) << "a message that is not a text is not the channel's";
  // The channel's rule on what the window reports: the internal top document only.
  EXPECT_TRUE(messages[0].from_main_frame);
  EXPECT_TRUE(is_internal_document(messages[0].sender_url, kOrigin));
  EXPECT_EQ(messages[0].text, "{\"id\":1}");
  EXPECT_FALSE(is_internal_document(messages[1].sender_url, kOrigin));
  close_and_check(runtime);
}

class Links : public WebView2Window, public ::testing::WithParamInterface<const char*> {};

TEST_P(Links, FollowTheSharedTable) {
  const std::string url = GetParam();
  Runtime runtime;
  open_ready(runtime);
  auto* view = runtime.webview();
  // The expectation comes from the shared functions and not from a table here, so this checks that
  // the window follows them, not that their decisions are right.
  const bool load = decide_navigation(url, kOrigin) == Navigation::Load;
  EXPECT_EQ(view->raise_navigation_starting(url), !load) << url;
  EXPECT_EQ(view->raise_navigation_starting(url, /*frame=*/true), !load) << url;
  EXPECT_TRUE(view->raise_new_window(url)) << "never a second window";
  const bool leaves = decide_new_window(url, kOrigin) == Navigation::OpenInBrowser;
  // Counts over all three events above, so it also shows that a refused navigation, in the top
  // document or a frame, does not open the browser by itself.
  EXPECT_EQ(opened.size(), leaves ? 1u : 0u) << url;
  close_and_check(runtime);
}

// The third address begins with the origin's text but names another host; a plain prefix
// comparison would take it for the interface.
INSTANTIATE_TEST_SUITE_P(WebView2Window, Links,
                         ::testing::Values("https://tarnwick-app.localhost/",
                                           "https://tarnwick-app.localhost/index.html#/boutique",
                                           "https://tarnwick-app.localhost.evil.example/",
                                           "https://example.org/", "mailto:staff@example.org",
                                           "file:///C:/Windows/win.ini", "javascript:void(0)"));

TEST_F(WebView2Window, ALinkToTheInterfacesOwnPageNeverLeavesForTheBrowser) {
  Runtime runtime;
  open_ready(runtime);
  EXPECT_TRUE(runtime.webview()->raise_new_window("https://tarnwick-app.localhost/"));
  EXPECT_TRUE(runtime.webview()->raise_new_window("https://tarnwick-app.localhost/index.html"));
  EXPECT_TRUE(opened.empty()) << opened.front();
  // An outside link on the same window shows that the callback does work, so the empty list above
  // means something.
  runtime.webview()->raise_new_window("https://example.org/");
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/"});
  close_and_check(runtime);
}

// Settings ------------------------------------------------------------------------------

TEST_F(WebView2Window, ReleaseAndDeveloperSettings) {
  for (const bool developer : {false, true}) {
    Runtime runtime;
    open(runtime, developer);
    ASSERT_NE(runtime.webview(), nullptr);
    // Refers into the web view's settings, so it must not be used after close_and_check. Developer
    // tools, context menus and accelerator keys follow the flag; the other settings are the same
    // in both rounds.
    const auto& s = runtime.webview()->settings()->record;
    EXPECT_EQ(s.web_messages, true);
    EXPECT_EQ(s.dev_tools, developer);
    EXPECT_EQ(s.context_menus, developer);
    EXPECT_EQ(s.accelerator_keys, developer);
    EXPECT_EQ(s.zoom_control, false);
    EXPECT_EQ(s.pinch_zoom, false);
    EXPECT_EQ(s.status_bar, false);
    EXPECT_EQ(s.script_dialogs, false);
    EXPECT_EQ(s.general_autofill, false);
    EXPECT_EQ(s.password_autosave, false);
    EXPECT_EQ(s.swipe_navigation, false);
    EXPECT_EQ(s.non_client_regions, true) << "app-region: drag moves the window";
    close_and_check(runtime);
    // Without this the second round's close_and_check would take its window for closed and send no
    // WM_CLOSE.
    closed = 0;
  }
}

TEST_F(WebView2Window, ARuntimeWithoutNonClientRegionsStillOpens) {
  // Settings at version 6 have the accelerator keys but not the non-client regions, which came
  // with version 9. The first are required, as CreationFailure shows; the second are optional and
  // simply stay unset.
  Runtime runtime(old_runtime(19, 6));
  open(runtime);
  ASSERT_NE(runtime.webview(), nullptr);
  EXPECT_FALSE(runtime.webview()->settings()->record.non_client_regions.has_value());
  EXPECT_EQ(runtime.webview()->navigations.size(), 1u);
  close_and_check(runtime);
}

// A second start while the web view is being made ----------------------------------------

TEST_F(WebView2Window, AHandOverDuringCreationReachesThePageAndBringsTheWindowForward) {
  Runtime runtime({Timing::Later, S_OK, false, Timing::Later});
  // As the launcher's loop runs them: the runtime's answers and a second start's hand-over,
  // each posted to the main thread, the hand-over before the web view exists.
  post_to_ui([&] { runtime.complete_environment(); });
  bool handed_over = false;
  post_to_ui([&] {
    // What links/second_start.cpp's handle_second_start does with the window it is given.
    handed_over = window != nullptr;
    if (!window) return;
    window->show();
    window->focus();
    window->post_to_page(R"({"event":"deep-link-urls","payload":["tarnwick://boutique"]})");
  });
  post_to_ui([&] { runtime.complete_controller(); });
  open(runtime);
  ASSERT_TRUE(pump_until([&] { return runtime.webview() != nullptr; }));
  EXPECT_TRUE(handed_over) << "the hand-over ran before the window existed: its link is lost";
  ASSERT_NE(runtime.webview(), nullptr);
  // The message was handed over before any web view existed, so it has been queued in the window;
  // the page load must release it as exactly one script.
  runtime.webview()->raise_navigation_starting(kEntry);
  runtime.webview()->raise_dom_content_loaded();
  ASSERT_EQ(runtime.webview()->scripts.size(), 1u);
  EXPECT_EQ(
      runtime.webview()->scripts[0],
      page_delivery_script(R"({"event":"deep-link-urls","payload":["tarnwick://boutique"]})"));
  EXPECT_TRUE(IsWindowVisible(frame()));
  close_and_check(runtime);
}

// Crashed and hung pages -----------------------------------------------------------------

TEST_F(WebView2Window, ARendererThatEndsIsReloadedThreeTimesThenTheInterfaceStopped) {
  Runtime runtime;
  open_ready(runtime);
  auto* view = runtime.webview();
  // Each reload is awaited before the next crash. Crashes 1, 2 and 3 bring the count to 1, 2 and
  // 3; the fourth releases the controller instead, and view must not be used after that.
  for (int crash = 1; crash <= 3; ++crash) {
    view->raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
    ASSERT_TRUE(pump_until([&] { return view->reloads == crash; }));
  }
  view->raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED);
  ASSERT_TRUE(pump_until([&] { return runtime.controller() == nullptr; }))
      << "the web view is let go for the notice";
  const std::string texts = texts_of(frame());
  EXPECT_NE(texts.find(kInterfaceStoppedFrench), std::string::npos) << texts;
  EXPECT_NE(texts.find(kInterfaceStoppedEnglish), std::string::npos) << texts;
  EXPECT_NE(texts.find("Relancer"), std::string::npos);
  EXPECT_NE(texts.find("Fermer"), std::string::npos);
  EXPECT_EQ(closed, 0);
  SendMessageW(frame(), WM_CLOSE, 0, 0);  // Fermer
  pump();
  EXPECT_EQ(closed, 1);
  close_and_check(runtime);
}

TEST_F(WebView2Window, AnUnresponsivePageIsNotReloadedOnEveryReport) {
  Runtime runtime;
  open_ready(runtime);
  auto* view = runtime.webview();
  for (int report = 0; report < 5; ++report)
    view->raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE);
  // There is no condition to wait for when nothing should happen, so the queue is run once to give
  // a wrong reload its chance.
  pump();
  EXPECT_EQ(view->reloads, 0);
  close_and_check(runtime);
}

TEST_F(WebView2Window, WithoutItsBrowserProcessTheWebViewIsMadeAgain) {
  Runtime runtime;
  open_ready(runtime);
  runtime.webview()->raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED);
  ASSERT_TRUE(pump_until([&] { return runtime.environments_made() == 2; }));
  // Fetched again, since this is a new object with its own counts: its single navigation is the
  // entry page loaded anew.
  ASSERT_NE(runtime.webview(), nullptr);
  EXPECT_EQ(runtime.webview()->navigations.size(), 1u);
  // The ledger counts handlers across the whole runtime, so any left on the old web view would
  // make it exceed the new one's own count.
  EXPECT_EQ(runtime.ledger().handlers, runtime.webview()->handler_count())
      << "the old web view's handlers let go";
  close_and_check(runtime);
}

TEST_F(WebView2Window, HelperProcessesThatEndChangeNothing) {
  Runtime runtime;
  open_ready(runtime);
  for (auto kind : {COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED,
                    COREWEBVIEW2_PROCESS_FAILED_KIND_GPU_PROCESS_EXITED,
                    COREWEBVIEW2_PROCESS_FAILED_KIND_UTILITY_PROCESS_EXITED})
    runtime.webview()->raise_process_failed(kind);
  pump();
  // The two counts rule out both recoveries: neither a page reload nor a new environment.
  EXPECT_EQ(runtime.webview()->reloads, 0);
  EXPECT_EQ(runtime.environments_made(), 1);
  close_and_check(runtime);
}

// Window procedure -----------------------------------------------------------------------

TEST_F(WebView2Window, MinimisingHidesTheWebViewAndLowersItsMemoryTarget) {
  Runtime runtime;
  open_ready(runtime);
  auto* controller = runtime.controller();
  ShowWindow(frame(), SW_MINIMIZE);
  pump();
  ASSERT_FALSE(controller->visibility.empty());
  EXPECT_FALSE(controller->visibility.back());
  EXPECT_EQ(runtime.webview()->memory_target, COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_LOW);
  ShowWindow(frame(), SW_RESTORE);
  pump();
  EXPECT_TRUE(controller->visibility.back());
  EXPECT_EQ(runtime.webview()->memory_target, COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_NORMAL);
  close_and_check(runtime);
}

TEST_F(WebView2Window, ResizingMovesTheWebViewsBounds) {
  Runtime runtime;
  open_ready(runtime);
  // Only the message says 640 by 400; the frame keeps its size. The expected edge is that of the
  // real client area, not the message's.
  SendMessageW(frame(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 400));
  RECT client{};
  GetClientRect(frame(), &client);
  EXPECT_EQ(runtime.controller()->bounds.back().right, client.right);
  close_and_check(runtime);
}

TEST_F(WebView2Window, AScaleChangeKeepsTheWindowCentredOnWhereTheSystemPutsIt) {
  Runtime runtime;
  open_ready(runtime);
  // The system's own guess at the size, centred on (750, 500).
  RECT suggested{100, 100, 1400, 900};
  // 144 dots per inch over the standard 96 is 1.5, so 800 by 500 becomes 1200 by 750 and the
  // suggested 1300 by 800 is not taken. Around its centre the window spans about 150 to 1350 and
  // 125 to 875. The centre may be off by one, as halving whole pixels rounds.
  SendMessageW(frame(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT now{};
  GetWindowRect(frame(), &now);
  EXPECT_EQ(now.right - now.left, 1200) << "800 logical pixels at 150 %";
  EXPECT_EQ(now.bottom - now.top, 750);
  EXPECT_NEAR((now.left + now.right) / 2, 750, 1);
  EXPECT_NEAR((now.top + now.bottom) / 2, 500, 1);
  close_and_check(runtime);
}

TEST_F(WebView2Window, ClosingLetsTheWebViewGoFirstAndReportsOnce) {
  Runtime runtime;
  open_ready(runtime);
  auto* controller = runtime.controller();
  window->close();
  window->close();
  ASSERT_TRUE(pump_until([&] { return closed > 0; }));
  EXPECT_EQ(runtime.controller(), nullptr);
  // Gives the second close() time to report before the count is read.
  pump();
  EXPECT_EQ(closed, 1);
  (void)controller;
  // After close nothing reaches the page or the host.
  window->post_to_page("{}");
  close_and_check(runtime);
}

TEST_F(WebView2Window, TheWebViewClosesWhileItsParentStillExists) {
  Runtime runtime;
  open_ready(runtime);
  bool parent_alive = false;
  // A reference of the test's own keeps the controller readable after the window has let it go. It
  // must be released before close_and_check, or the ledger would count it as still alive.
  runtime.controller()->AddRef();
  auto* controller = runtime.controller();
  SendMessageW(frame(), WM_CLOSE, 0, 0);
  parent_alive = controller->parent_alive_at_close;
  EXPECT_TRUE(controller->closed);
  controller->Release();
  EXPECT_TRUE(parent_alive);
  EXPECT_EQ(closed, 1);
  close_and_check(runtime);
}

TEST_F(WebView2Window, NotClosableRefusesTheSystemsCloseOnly) {
  closable = false;
  Runtime runtime;
  open_ready(runtime);
  SendMessageW(frame(), WM_CLOSE, 0, 0);
  pump();
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(IsWindow(frame()));
  // The host's own close passes where the system's was refused. It also leaves closed at 1, so
  // close_and_check does not send a WM_CLOSE that this window would ignore.
  window->close();
  ASSERT_TRUE(pump_until([&] { return closed == 1; }));
  close_and_check(runtime);
}

TEST_F(WebView2Window, HostMessagesWaitForThePageAndStopAtClose) {
  Runtime runtime;
  // Plain open and not open_ready: the page must not have loaded yet, so that the first message
  // has to wait.
  open(runtime);
  window->post_to_page(R"({"event":"a"})");
  auto* view = runtime.webview();
  EXPECT_TRUE(view->scripts.empty());
  view->raise_navigation_starting(kEntry);
  view->raise_dom_content_loaded();
  EXPECT_EQ(view->scripts.size(), 1u);
  // Keeps the script list readable after the close, to show that the later message added nothing;
  // released again before the ledger is checked.
  view->AddRef();
  SendMessageW(frame(), WM_CLOSE, 0, 0);
  window->post_to_page(R"({"event":"b"})");
  EXPECT_EQ(view->scripts.size(), 1u) << "queued behind the window's end";
  view->Release();
  close_and_check(runtime);
}

}  // namespace
}  // namespace tarnwick::platform
