/*
 * Shows a small native window, in French and English, that says the WebView2 runtime is missing
 * and offers its download page. The factory builds the object and calls open(), which creates the
 * window and its controls, places them and shows the result. From then on the window procedure
 * drives it: clicks open the page or destroy the window, and a change of screen scale runs the
 * layout again. Closing by the user and destruction by the owner take separate paths, and hwnd_
 * being null tells the destructor that the first has already happened.
 */
#include "platform/windows/win32_runtime_missing_window.hpp"

#include <windows.h>

#include <cstdio>
#include <utility>

#include "platform/shell_open.hpp"
#include "platform/windows/win32_dialog_window.hpp"
#include "platform/windows/win32_no_web_view_window.hpp"
#include "platform/windows/win32_text.hpp"
#include "platform/windows/win32_window_binding.hpp"

namespace tarnwick::platform {
namespace {

constexpr wchar_t kFrench[] =
    L"Le runtime Microsoft Edge WebView2 n'est pas installé sur cet ordinateur. Le launcher "
    L"Tarnwick en a "
    L"besoin pour afficher son interface : téléchargez-le sur la page officielle de Microsoft, "
    L"installez-le, "
    L"puis relancez Tarnwick.";
constexpr wchar_t kEnglish[] =
    L"The Microsoft Edge WebView2 Runtime is not installed on this computer. The Tarnwick launcher "
    L"needs it to "
    L"show its interface: download it from Microsoft's official page, install it, then start "
    L"Tarnwick again.";
constexpr wchar_t kDownload[] = L"Télécharger WebView2 / Download WebView2";
constexpr wchar_t kClose[] = L"Fermer / Close";

// IDOK and IDCANCEL: what the dialog keyboard sends for Enter and Esc.
enum Control : int { kDownloadButton = IDOK, kCloseButton = IDCANCEL };

// Where each control sits, in logical pixels.
struct Placement {
  int x, y, w, h;
};
// The inner size follows from these: 20 + 520 + 20 gives the width of 560, and the buttons end at
// 176 + 32 = 208, leaving 18 below. The text boxes have a fixed height, so a longer message is cut
// off unless its box, what lies under it and kInnerHeight grow too.
constexpr Placement kFrenchText{20, 16, 520, 64};
constexpr Placement kEnglishText{20, 92, 520, 64};
constexpr Placement kDownloadPlace{20, 176, 300, 32};
constexpr Placement kClosePlace{380, 176, 160, 32};
constexpr int kInnerWidth = 560;
constexpr int kInnerHeight = 226;

class RuntimeMissingWindow final : public win32::NoWebViewWindow {
 public:
  RuntimeMissingWindow(const WindowOptions& options, WindowCallbacks callbacks)
      : NoWebViewWindow(options, std::move(callbacks),
                        "tarnwick: no web view to receive the page message: ") {}

  // Only a window still open is destroyed here; after WM_DESTROY hwnd_ is null. The user data is
  // cleared before DestroyWindow, so its messages no longer lead to this half-destroyed object and
  // no close is reported to the owner.
  ~RuntimeMissingWindow() override {
    if (hwnd_ != nullptr) {
      win32::set_dialog_window(nullptr);
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
    // The font goes after the window, because the controls use it until they are destroyed.
    if (font_ != nullptr) DeleteObject(font_);
  }

  Status open(const WindowOptions& options) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW cls{};
    cls.lpfnWndProc = &RuntimeMissingWindow::procedure;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    cls.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    cls.lpszClassName = L"TarnwickRuntimeMissing";
    // The result is not checked: a class registered by an earlier window still serves, and any
    // other failure shows when CreateWindowExW fails.
    RegisterClassW(&cls);

    // Laid out in logical pixels, scaled to the screen's.
    const UINT dpi = GetDpiForSystem();
    const int outer_width = outer_size(dpi).cx, outer_height = outer_size(dpi).cy;
    const std::wstring title = win32::widen(options.description.title).value_or(L"Tarnwick");
    // `this` travels as the creation parameter, which is how the procedure can find the object
    // from the first messages on. The object must therefore keep its address while the window
    // exists.
    hwnd_ =
        CreateWindowExW(0, cls.lpszClassName, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        outer_width, outer_height, nullptr, nullptr, instance, this);
    if (hwnd_ == nullptr) {
      return Status::fail("cannot create the window: " + win32::describe_error(GetLastError()));
    }

    // Controls start with no size and get their place from lay_out(). For a child window the menu
    // argument carries the control id, which comes back in WM_COMMAND. Creation order is also Tab
    // order: download, then close.
    const auto child = [&](const wchar_t* cls_name, const wchar_t* text, DWORD child_style,
                           int id) {
      return CreateWindowExW(0, cls_name, text, WS_CHILD | WS_VISIBLE | child_style, 0, 0, 0, 0,
                             hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                             nullptr);
    };
    french_ = child(L"STATIC", kFrench, SS_LEFT, 0);
    english_ = child(L"STATIC", kEnglish, SS_LEFT, 0);
    download_ = child(L"BUTTON", kDownload, WS_TABSTOP | BS_DEFPUSHBUTTON, kDownloadButton);
    close_ = child(L"BUTTON", kClose, WS_TABSTOP | BS_PUSHBUTTON, kCloseButton);
    // Made at the primary screen's scale; the screen it lands on may have another.
    lay_out(GetDpiForWindow(hwnd_));
    if (const UINT here = GetDpiForWindow(hwnd_); here != dpi)
      SetWindowPos(hwnd_, nullptr, 0, 0, outer_size(here).cx, outer_size(here).cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Set once the controls exist, and withdrawn in WM_DESTROY and in the destructor, so it does
    // not outlive the window.
    win32::set_dialog_window(hwnd_);

    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(download_);
    std::fprintf(stderr,
                 "tarnwick: the WebView2 runtime is not installed, so there is no web view: the "
                 "window says how to get it\n");
    std::fflush(stderr);
    return ok_status();
  }

 private:
  static constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

  // Turns the inner size into the whole window's size at a given scale. At 144 dpi, 560 by 226
  // becomes 840 by 339 before the frame is added. The frame pushes left and top below zero, hence
  // the subtractions.
  static SIZE outer_size(UINT dpi) {
    RECT frame{0, 0, MulDiv(kInnerWidth, static_cast<int>(dpi), 96),
               MulDiv(kInnerHeight, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, 0, dpi);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
  }

  // The controls and their font at the scale of the window's screen.
  void lay_out(UINT dpi) {
    const auto px = [dpi](int logical) { return MulDiv(logical, static_cast<int>(dpi), 96); };
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    HFONT font =
        SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)
            ? CreateFontIndirectW(&metrics.lfMessageFont)
            : nullptr;
    const std::pair<HWND, Placement> controls[] = {{french_, kFrenchText},
                                                   {english_, kEnglishText},
                                                   {download_, kDownloadPlace},
                                                   {close_, kClosePlace}};
    for (const auto& [control, at] : controls) {
      MoveWindow(control, px(at.x), px(at.y), px(at.w), px(at.h), TRUE);
      if (font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    // WM_SETFONT does not hand over ownership, so the old font is deleted here, and only after the
    // controls have been given the new one.
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
  }

  // The window stays open whether or not the browser starts. On failure the message shows the
  // address, so that the user can type it in; the box is modal to this window.
  void open_download_page() {
    if (auto opened = shell_open(kWebView2DownloadPage); !opened) {
      const std::wstring text =
          win32::widen(
              "La page de téléchargement n'a pas pu être ouverte / The download page "
              "could not be opened: " +
              opened.error() + "\n\n" + kWebView2DownloadPage)
              .value_or(L"");
      MessageBoxW(hwnd_, text.c_str(), L"Tarnwick", MB_OK | MB_ICONERROR);
    }
  }

  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = win32::bound_object<RuntimeMissingWindow>(hwnd, message, lparam);
    // Messages that come before the object is bound, or after the destructor has unbound it, get
    // the default handling.
    if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
    switch (message) {
      case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == kDownloadButton)
          self->open_download_page();
        // Esc arrives here as well, as a click on IDCANCEL. DestroyWindow runs the WM_DESTROY case
        // before it returns.
        if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == kCloseButton) DestroyWindow(hwnd);
        return 0;
      case WM_DPICHANGED: {
        // Moved to a screen of another scale: the size the system suggests, the controls
        // and their font made again for it.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        self->lay_out(HIWORD(wparam));
        return 0;
      }
      case WM_CTLCOLORSTATIC:
        // The texts sit on the window's own background.
        SetBkMode(reinterpret_cast<HDC>(wparam), TRANSPARENT);
        // The return value is the brush that paints behind the text. It belongs to the system and
        // must not be deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      case WM_DESTROY:
        win32::set_dialog_window(nullptr);
        // Cleared before the close is reported, so that the object no longer refers to a dying
        // window when the owner hears of it.
        self->hwnd_ = nullptr;
        self->report_closed();
        return 0;
      default:
        // The title bar's close button comes through here: the default answer to WM_CLOSE is
        // DestroyWindow, so it too ends in WM_DESTROY.
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }

  // The four controls are children of the window and are destroyed with it; these handles are kept
  // for layout and focus.
  HWND french_ = nullptr;
  HWND english_ = nullptr;
  HWND download_ = nullptr;
  HWND close_ = nullptr;
  // Owned here, unlike the controls; null until the first layout.
  HFONT font_ = nullptr;
};

}  // namespace

Result<std::unique_ptr<Window>> create_runtime_missing_window(const WindowOptions& options,
                                                              WindowCallbacks callbacks) {
  // Allocated before it is opened, since the window keeps the object's address; handing on the
  // unique_ptr does not move the object. If open() fails, the object is destroyed on return and
  // the caller gets only the error.
  auto window = std::make_unique<RuntimeMissingWindow>(options, std::move(callbacks));
  if (auto opened = window->open(options); !opened)
    return Result<std::unique_ptr<Window>>::fail(opened.error());
  return Result<std::unique_ptr<Window>>::ok(std::move(window));
}

}  // namespace tarnwick::platform
