#pragma once
// The WebView2 window with what it needs from outside handed in: the runtime's entry point
// (the loader's CreateCoreWebView2EnvironmentWithOptions, or a test's fake runtime) and the
// way it tells the player that it could not open (a message box, or a test's record).

#include <windows.h>
#include <WebView2.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/window.hpp"

namespace tarnwick::platform {

// Why the window could not be made or was lost, in both of the launcher's languages.
struct WindowFailure {
  std::string french;
  std::string english;
};

struct WebView2Runtime {
  // Called once, with the web view's data folder and the completion handler.
  std::function<HRESULT(PCWSTR data_folder,
                        ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)>
      create_environment;
  std::function<void(const WindowFailure&)> report_failure;
  // Developer builds keep the web view's developer tools, its context menu (which opens them)
  // and the browser's own keys (F5, F12); the product turns them off.
  bool developer_features = false;
};

// Shows the frame at once (in the description's background colour) and creates the web view
// behind it; fails only when the frame itself cannot be made. What the runtime answers later
// decides the rest: the interface, the runtime-missing or runtime-too-old window, or a
// reported failure that closes the window.
Result<std::unique_ptr<Window>> create_webview2_window(const WindowOptions& options,
                                                       WindowCallbacks callbacks,
                                                       WebView2Runtime runtime);

}  // namespace tarnwick::platform
