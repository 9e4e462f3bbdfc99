// Built when the WebView2 SDK is not on the include path (the cross-build on Linux): the
// rest of the host works, but this build cannot show the interface, and says so.
#if !__has_include(<WebView2.h>)

#include "platform/window.hpp"

namespace tarnwick::platform {

std::unique_ptr<Window> create_window(const WindowOptions&, WindowCallbacks, std::string* error) {
  if (error != nullptr)
    *error = "this build has no web view: it was compiled without the WebView2 SDK, so it cannot show the "
             "launcher's window (build on Windows with the SDK, see README)";
  return nullptr;
}

}  // namespace tarnwick::platform

#endif
