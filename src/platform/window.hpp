#pragma once
// The launcher's window with its embedded web view, built from a declarative description.
// The backend only moves bytes: it serves the packed files of the internal scheme, passes
// page messages up and evaluates host messages in the page. What the window decides
// (navigations, links, host messages, a crashed page, closing) is window_core.hpp's; the rules
// of the channel live above it, in bridge/ (permissions, argument checks), except the origin
// rule the window itself applies (origin.hpp).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.hpp"

namespace tarnwick::platform {

struct WindowDescription {
  std::string label;
  std::string title;
  std::string entry_url;  // first page, on the internal origin
  int width = 0;          // inner size in logical pixels; also the minimum size
  int height = 0;
  bool resizable = false;
  bool maximizable = false;
  bool minimizable = true;
  bool closable = true;      // false: the system's close does nothing; Window::close still closes
  bool decorations = false;  // false: no system title bar or frame
  bool centred = true;
  std::string background;  // "#rrggbb", painted before the page
};

// One answer of the internal scheme.
struct SchemeResponse {
  int status = 200;
  std::string mime_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Answers a request on the internal scheme: `path` is the URL path without the leading
// slash and without query or fragment ("index.html", "assets/app.js"). Called on the
// main thread.
using SchemeHandler = std::function<SchemeResponse(const std::string& path)>;

// A text the page posted on the channel, with what the backend knows about its sender.
struct PageMessage {
  std::string text;
  std::string sender_url;  // URL of the document that sent it
  bool from_main_frame = true;
};

struct WindowCallbacks {
  SchemeHandler serve;
  // Channel messages from the page; main thread.
  std::function<void(const PageMessage&)> on_message;
  // A link with target="_blank" or window.open asked for this URL, an external link
  // (window_core.hpp's decide_new_window: never the interface's own pages, then
  // platform/external_url.hpp's rule); the window itself never opens it. Main thread.
  std::function<void(const std::string& url)> on_new_window;
  // "Relancer" in the window that says the interface stopped: a fresh start of the launcher,
  // which the host makes as its own restart (settings saved, the lock released). Main thread.
  std::function<void()> on_restart;
  // The window was closed (by the page or the system). Main thread; runs once.
  std::function<void()> on_closed;
};

struct WindowOptions {
  WindowDescription description;
  // URL scheme of the packed interface ("tarnwick-app") and its host part ("main").
  std::string internal_scheme;
  std::string internal_host;
  // The origin the page is served on and speaks from, the one the channel accepts
  // ("tarnwick-app://main", "https://tarnwick-app.localhost"); no trailing slash.
  std::string internal_origin;
  // Names the folder of the web view's own storage ("com.ostrelyn.launcher").
  std::string app_id;
  // "1.0.51": what a WebDriver session reports as the browser version.
  std::string app_version;
  // Under WebDriver control: allows automation and hands the driver this window.
  bool automation = false;
};

class Window {
 public:
  virtual ~Window() = default;
  // All members are main-thread only.
  virtual std::string label() const = 0;
  virtual void minimize() = 0;
  virtual void close() = 0;
  virtual void start_dragging() = 0;
  // The request a double click on the drag strip sends; does nothing when the description
  // says the window is not maximisable.
  virtual void toggle_maximize() = 0;
  virtual void show() = 0;
  virtual void focus() = 0;
  // Delivers one host message (a JSON text) to the page's window.__tarnwickReceive.
  // Messages sent before the page has committed wait for it; later ones run in order; once
  // the window is closed they are dropped.
  virtual void post_to_page(const std::string& json_text) = 0;
  // Native handle for dialogs parented to this window (GtkWindow*, HWND).
  virtual void* native_handle() const = 0;
};

// Creates, shows and focuses the window and loads its entry page. Main thread, after
// init_ui. Fails, saying why, when the window cannot be created; on Windows the web view is
// made behind the shown window, from the main loop, and a failure then is reported there.
Result<std::unique_ptr<Window>> create_window(const WindowOptions& options,
                                              WindowCallbacks callbacks);

}  // namespace tarnwick::platform
