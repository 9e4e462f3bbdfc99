// Built when the WebView2 SDK is not on the include path (a machine without dotnet, where
// scripts/bootstrap cannot restore it). The rest of the host runs as in the product: start-up,
// the single-instance lock, deep-link handover, the settings store. The window says plainly
// that this build has no web view, and what the host would send to the page is written on
// standard error, one line a message, so the handover can be seen and tested without the SDK.
#if !__has_include(<WebView2.h>)

#include <windows.h>

#include <cstdio>

#include "platform/window.hpp"
#include "platform/windows/win32_no_web_view_window.hpp"
#include "platform/win32_text.hpp"
#include "platform/windows/win32_window_binding.hpp"

namespace tarnwick::platform {
namespace {

constexpr wchar_t kNotice[] =
    L"This build has no web view: it was compiled without the WebView2 SDK, so it cannot show the "
    L"launcher's interface. Build it where dotnet restores the SDK (see README).";

class UnavailableWindow final : public win32::NoWebViewWindow {
 public:
  UnavailableWindow(const WindowOptions& options, WindowCallbacks callbacks)
      : NoWebViewWindow(options, std::move(callbacks), "page message: ") {}

  Status open(const WindowOptions& options) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = &UnavailableWindow::procedure;
    cls.hInstance = GetModuleHandleW(nullptr);
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hbrBackground = CreateSolidBrush(RGB(2, 2, 2));
    cls.lpszClassName = L"TarnwickNoWebView";
    RegisterClassW(&cls);
    const auto title = win32::widen(options.description.title).value_or(L"Tarnwick");
    hwnd_ = CreateWindowExW(0, cls.lpszClassName, title.c_str(),
                            WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT,
                            CW_USEDEFAULT, 640, 200, nullptr, nullptr, cls.hInstance, this);
    if (hwnd_ == nullptr) {
      return Status::fail("cannot create the window: " + win32::describe_error(GetLastError()));
    }
    CreateWindowExW(0, L"STATIC", kNotice, WS_CHILD | WS_VISIBLE | SS_CENTER, 20, 50, 590, 80,
                    hwnd_, nullptr, cls.hInstance, nullptr);
    ShowWindow(hwnd_, SW_SHOW);
    std::fprintf(stderr, "%ls\n", kNotice);
    std::fflush(stderr);
    return ok_status();
  }

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = win32::bound_object<UnavailableWindow>(hwnd, message, lparam);
    if (message == WM_DESTROY && self != nullptr) {
      self->report_closed();
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }
};

}  // namespace

Result<std::unique_ptr<Window>> create_window(const WindowOptions& options,
                                              WindowCallbacks callbacks) {
  auto window = std::make_unique<UnavailableWindow>(options, std::move(callbacks));
  if (auto opened = window->open(options); !opened)
    return Result<std::unique_ptr<Window>>::fail(opened.error());
  return Result<std::unique_ptr<Window>>::ok(std::move(window));
}

}  // namespace tarnwick::platform

#endif
