#pragma once
// The window the launcher shows instead of its interface when the machine has no WebView2
// runtime: what is missing, in French and in English, a button that opens the runtime's
// official download page in the browser, and Close. The launcher behind it runs as usual
// (start-up step, single-instance lock, handover); what the host would send to the page is
// written on standard error, one line a message, since no page is there to hear it.

#include <memory>
#include <string>

#include "platform/window.hpp"

namespace tarnwick::platform {

// Microsoft's page for the WebView2 runtime (CMake's TARNWICK_WEBVIEW2_DOWNLOAD_PAGE, which the
// installer offers too).
inline constexpr char kWebView2DownloadPage[] = TARNWICK_WEBVIEW2_DOWNLOAD_PAGE;

Result<std::unique_ptr<Window>> create_runtime_missing_window(const WindowOptions& options,
                                                              WindowCallbacks callbacks);

}  // namespace tarnwick::platform
