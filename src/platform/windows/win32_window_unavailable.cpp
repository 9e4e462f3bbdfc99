// Built when the WebView2 SDK is not on the include path (a machine without dotnet, where
// scripts/bootstrap cannot restore it). The rest of the host runs as in the product: start-up,
// the single-instance lock, deep-link handover, the settings store. The window says plainly
// that this build has no web view, and what the host would send to the page is written on
// standard error, one line a message, so the handover can be seen and tested without the SDK.
#if !__has_include(<WebView2.h>)

#include <windows.h>

#include <cstdio>

#include "platform/window.hpp"
#include "platform/windows/win32_text.hpp"

namespace tarnwick::platform {
namespace {

constexpr wchar_t kNotice[] =
    L"This build has no web view: it was compiled without the WebView2 SDK, so it cannot show the "
    L"launcher's interface. Build it where dotnet restores the SDK (see README).";

class NoWebViewWindow final : public Window {
 public:
  NoWebViewWindow(const WindowOptions& options, WindowCallbacks callbacks)
      : label_(options.description.label), callbacks_(std::move(callbacks)) {}

  bool open(const WindowOptions& options, std::string* error) {
    WNDCLASSW cls{};
    cls.lpfnWndProc = &NoWebViewWindow::procedure;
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
      if (error != nullptr) *error = "cannot create the window";
      return false;
    }
    CreateWindowExW(0, L"STATIC", kNotice, WS_CHILD | WS_VISIBLE | SS_CENTER, 20, 50, 590, 80,
                    hwnd_, nullptr, cls.hInstance, nullptr);
    ShowWindow(hwnd_, SW_SHOW);
    std::fprintf(stderr, "%ls\n", kNotice);
    std::fflush(stderr);
    return true;
  }

  std::string label() const override { return label_; }
  void minimize() override { ShowWindow(hwnd_, SW_MINIMIZE); }
  void close() override { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
  void start_dragging() override {}
  void toggle_maximize() override {}
  void show() override { ShowWindow(hwnd_, SW_SHOW); }
  void focus() override { SetForegroundWindow(hwnd_); }
  void post_to_page(const std::string& json_text) override {
    std::fprintf(stderr, "page message: %s\n", json_text.c_str());
    std::fflush(stderr);
  }
  void* native_handle() const override { return hwnd_; }

 private:
  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<NoWebViewWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_DESTROY && self != nullptr && self->callbacks_.on_closed) {
      auto closed = std::move(self->callbacks_.on_closed);
      closed();
      return 0;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
  }

  std::string label_;
  WindowCallbacks callbacks_;
  HWND hwnd_ = nullptr;
};

}  // namespace

std::unique_ptr<Window> create_window(const WindowOptions& options, WindowCallbacks callbacks,
                                      std::string* error) {
  auto window = std::make_unique<NoWebViewWindow>(options, std::move(callbacks));
  if (!window->open(options, error)) return nullptr;
  return window;
}

}  // namespace tarnwick::platform

#endif
