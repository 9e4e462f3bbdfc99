#pragma once
// The native window the launcher shows in place of its interface when it has no web view to
// show it in: what happened, in French and in English, a button that does what the player can
// do about it, and Close. Three notices: the WebView2 runtime is missing, it is too old for
// the launcher, or the interface stopped and could not come back.

#include <functional>
#include <memory>
#include <string>

namespace tarnwick::platform::win32 {

// Microsoft's page for the WebView2 runtime (CMake's TARNWICK_WEBVIEW2_DOWNLOAD_PAGE, which the
// installer offers too).
inline constexpr char kWebView2DownloadPage[] = TARNWICK_WEBVIEW2_DOWNLOAD_PAGE;

struct Notice {
  std::string french;
  std::string english;
  std::string action_label;  // the default button
  std::string close_label;
  std::function<void()> action;
  std::string log_line;  // written on standard error when the notice opens
};

Notice runtime_missing_notice();
Notice runtime_too_old_notice();
// `restart` starts the launcher afresh.
Notice interface_stopped_notice(std::function<void()> restart);

class NoticeWindow {
 public:
  virtual ~NoticeWindow() = default;
  virtual void* native_handle() const = 0;
  virtual void focus() = 0;
};

// Opens and focuses the notice; `closed` runs once when its window is gone (Close, the
// system's close). Nothing when the window cannot be made (the reason is on standard error).
std::unique_ptr<NoticeWindow> open_notice(const std::string& title, Notice notice,
                                          std::function<void()> closed);

}  // namespace tarnwick::platform::win32
