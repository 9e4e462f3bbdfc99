#pragma once
// Every decision the launcher's window takes, written once for both web views: where the
// window and its frames may go and which links leave for the system browser, when host
// messages reach the page and when they are dropped, what a crashed or hung page does, and
// who may close the window. The backends (webkit_window.cpp, wv2_window.cpp) report their web
// view's events here and carry out the answer; they only move bytes.

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/window.hpp"

namespace tarnwick::platform {

// What a window does with an address its page asks to load.
enum class Navigation {
  Load,           // a document of the packed interface: it stays in the window
  OpenInBrowser,  // an external link: the system browser gets it, the window stays
  Refuse,         // nothing opens
};

// A navigation of the window or of one of its frames: the packed interface only.
Navigation decide_navigation(std::string_view url, std::string_view internal_origin);

// A link with target="_blank" or window.open: never a second window. A document of the
// interface itself is refused before the external-link rule is asked, so the interface's own
// https://<scheme>.localhost page never leaves for the browser; then the one external-link
// rule (platform/external_url.hpp) decides.
Navigation decide_new_window(std::string_view url, std::string_view internal_origin);

// Who asks the window to close.
enum class CloseRequest {
  Host,    // the launcher itself (the page's own close button, through the channel)
  System,  // the system's close: Alt+F4, the taskbar's menu, a title-bar button
};

// What the window does after its page's process ended or stopped answering.
enum class PageFailure {
  None,    // nothing yet: the page may still answer
  Reload,  // load the page again; it rebuilds its side of the channel
  GiveUp,  // close the web view and show the native "interface stopped" window
};

// A crashed page is loaded again at most this often in this long; one more crash inside the
// window means the page cannot live here, and reloading it would only loop.
inline constexpr int kReloadsPerWindow = 3;
inline constexpr std::chrono::seconds kReloadWindow{60};
// How long a page may stop answering before it counts as crashed. WebView2 reports an
// unresponsive page after about 5 s and then again every few seconds while it stays so; the
// interface never blocks its thread for more than a frame's work, so a page still stuck after
// 30 s will not come back by itself, while a machine swapping or a debugger paused for a few
// seconds does not cost the player the screen they were on.
inline constexpr std::chrono::seconds kUnresponsiveBound{30};

// The native window shown when the page cannot be brought back: the same words on every
// system, French first.
inline constexpr char kInterfaceStoppedFrench[] =
    "L'interface du launcher Tarnwick s'est arrêtée plusieurs fois de suite et n'a pas pu "
    "repartir. Relancez le launcher pour la retrouver.";
inline constexpr char kInterfaceStoppedEnglish[] =
    "The Tarnwick launcher's interface stopped several times in a row and could not come back. "
    "Restart the launcher to get it back.";
inline constexpr char kRestartLabel[] = "Relancer";
inline constexpr char kCloseLabel[] = "Fermer";

// Reloads within the window, and the bound on a page that stopped answering.
class CrashPolicy {
 public:
  using Clock = std::chrono::steady_clock;

  // The page's process ended (crashed, killed, out of memory).
  PageFailure page_ended(Clock::time_point now);
  // The runtime says the page does not answer; called on every repeat of that report.
  PageFailure page_unresponsive(Clock::time_point now);
  // The page answered again (it finished loading, or it spoke on the channel).
  void page_answered() { unresponsive_since_.reset(); }

 private:
  std::deque<Clock::time_point> reloads_;
  std::optional<Clock::time_point> unresponsive_since_;
};

// What a backend's web view offers the core.
class PageView {
 public:
  virtual ~PageView() = default;
  virtual void run_script(const std::string& script) = 0;
  virtual void reload() = 0;
  // The page is lost for good: close the web view, show the native "interface stopped"
  // window (kInterfaceStopped*, kRestartLabel, kCloseLabel); its Fermer closes the window.
  virtual void show_interface_stopped() = 0;
};

// The state behind one window: the callbacks of the host, the messages waiting for the page,
// whether the window is still there. Main thread only.
class WindowCore {
 public:
  WindowCore(const WindowOptions& options, WindowCallbacks callbacks,
             std::function<CrashPolicy::Clock::time_point()> now = CrashPolicy::Clock::now);

  void attach(PageView* view) { view_ = view; }
  const WindowDescription& description() const { return options_.description; }
  const WindowOptions& options() const { return options_; }

  // Navigation and new-window requests, decided and, for an external link, handed to the host.
  bool allow_navigation(const std::string& url) const;
  void new_window_requested(const std::string& url) const;

  // A request of the internal scheme; `path` is the part after "<origin>/".
  SchemeResponse serve(const std::string& path) const;
  // A text the page posted; dropped once the window is closed.
  void message_from_page(const PageMessage& message);

  // Host messages wait for the document a top-level navigation brings, then run in order;
  // once the window is closed they are dropped.
  void post_to_page(const std::string& json_text);
  void page_loading() { ready_ = false; }
  // How many host messages wait for the page.
  std::size_t waiting() const { return pending_.size(); }
  void page_ready();

  void page_ended();
  void page_unresponsive();

  // The player asked for a fresh start from the "interface stopped" window.
  void restart_requested();

  // Whether `who` may close the window: the host always; the system unless the description
  // says the window is not closable.
  bool may_close(CloseRequest who) const;
  // The window is gone: runs on_closed once, and from now on nothing reaches the page or
  // the host.
  void closed();
  bool is_closed() const { return closed_; }

 private:
  void handle(PageFailure failure, const char* what);

  WindowOptions options_;
  WindowCallbacks callbacks_;
  std::function<CrashPolicy::Clock::time_point()> now_;
  PageView* view_ = nullptr;
  CrashPolicy crashes_;
  std::deque<std::string> pending_;
  bool ready_ = false;
  bool reloading_ = false;
  bool closed_ = false;
};

}  // namespace tarnwick::platform
