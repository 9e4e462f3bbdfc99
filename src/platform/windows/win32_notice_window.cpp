/*
 * Shows a small bilingual window with an action button and a close button for when the interface
 * cannot run. The notice functions build the content, and open_notice turns it into a window that
 * the caller owns. Messages reach the object through a pointer bound to the window, and hwnd_ is
 * null whenever no window exists. The user can close the window or the owner can drop the object;
 * only the first is reported to the closed callback.
 */
#include "platform/windows/win32_notice_window.hpp"

#include <windows.h>

#include <cstdio>
#include <utility>

#include "platform/shell_open.hpp"
#include "platform/window_core.hpp"
#include "platform/windows/win32_dialog_window.hpp"
#include "platform/win32_text.hpp"
#include "platform/windows/win32_window_binding.hpp"

namespace tarnwick::platform::win32 {
namespace {

// IDOK and IDCANCEL: what the dialog keyboard sends for Enter and Esc.
enum Control : int { kActionButton = IDOK, kCloseButton = IDCANCEL };

// Where each control sits, in logical pixels.
struct Placement {
  int x, y, w, h;
};
// The boxes fill the inner size below: the buttons end at 176 + 32 = 208, leaving 18 under them in
// a height of 226, and the close button ends at 380 + 160 = 540, leaving the same 20 at the right
// as at the left.
constexpr Placement kFrenchText{20, 16, 520, 64};
constexpr Placement kEnglishText{20, 92, 520, 64};
constexpr Placement kActionPlace{20, 176, 300, 32};
constexpr Placement kClosePlace{380, 176, 160, 32};
constexpr int kInnerWidth = 560;
constexpr int kInnerHeight = 226;

// Text that cannot be converted becomes empty, so one bad string does not keep the notice from
// opening.
std::wstring wide(const std::string& text) { return widen(text).value_or(L""); }

class NoticeWindowImpl final : public NoticeWindow {
 public:
  NoticeWindowImpl(Notice notice, std::function<void()> closed)
      : notice_(std::move(notice)), closed_(std::move(closed)) {}

  ~NoticeWindowImpl() override {
    if (hwnd_ != nullptr) {
      // The binding is cut before DestroyWindow, so WM_DESTROY finds no object and the closed
      // callback stays silent when the owner itself drops the notice. The dialog registration is
      // therefore cleared here, as the handler will not do it.
      set_dialog_window(nullptr);
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
    // Deleted after the window, whose controls use the font until they are gone.
    if (font_ != nullptr) DeleteObject(font_);
  }

  void* native_handle() const override { return hwnd_; }
  void focus() override {
    if (hwnd_ == nullptr) return;
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
  }

  bool open(const std::string& window_title) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW cls{};
    cls.lpfnWndProc = &NoticeWindowImpl::procedure;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    cls.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
    cls.lpszClassName = L"TarnwickNotice";
    // A second notice in the same process finds the class already registered. The result is not
    // checked because CreateWindowExW can use the earlier registration.
    RegisterClassW(&cls);

    // Laid out in logical pixels, scaled to the screen's.
    const UINT dpi = GetDpiForSystem();
    const int outer_width = outer_size(dpi).cx, outer_height = outer_size(dpi).cy;
    const std::wstring title = widen(window_title).value_or(L"Tarnwick");
    // The object's own address goes along as the creation parameter, from which the window
    // procedure can bind it to the window.
    hwnd_ =
        CreateWindowExW(0, cls.lpszClassName, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        outer_width, outer_height, nullptr, nullptr, instance, this);
    if (hwnd_ == nullptr) {
      std::fprintf(stderr, "tarnwick: cannot create the notice window: %s\n",
                   describe_error(GetLastError()).c_str());
      return false;
    }

    // Controls are created with no size, since lay_out places them all. For a child window the
    // menu argument carries its id, which WM_COMMAND later reports.
    const auto child = [&](const wchar_t* cls_name, const wchar_t* text, DWORD child_style,
                           int id) {
      return CreateWindowExW(0, cls_name, text, WS_CHILD | WS_VISIBLE | child_style, 0, 0, 0, 0,
                             hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                             nullptr);
    };
    french_ = child(L"STATIC", wide(notice_.french).c_str(), SS_LEFT, 0);
    english_ = child(L"STATIC", wide(notice_.english).c_str(), SS_LEFT, 0);
    action_ = child(L"BUTTON", wide(notice_.action_label).c_str(), WS_TABSTOP | BS_DEFPUSHBUTTON,
                    kActionButton);
    close_ = child(L"BUTTON", wide(notice_.close_label).c_str(), WS_TABSTOP | BS_PUSHBUTTON,
                   kCloseButton);
    // Made at the primary screen's scale; the screen it lands on may have another.
    lay_out(GetDpiForWindow(hwnd_));
    // Only the size is corrected. Going from 96 to 144 dpi, the inner area grows from 560 by 226
    // to 840 by 339 pixels.
    if (const UINT here = GetDpiForWindow(hwnd_); here != dpi)
      SetWindowPos(hwnd_, nullptr, 0, 0, outer_size(here).cx, outer_size(here).cy,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    set_dialog_window(hwnd_);

    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    SetFocus(action_);
    if (!notice_.log_line.empty()) std::fprintf(stderr, "tarnwick: %s\n", notice_.log_line.c_str());
    std::fflush(stderr);
    return true;
  }

 private:
  static constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

  // Scales the inner size from 96 dpi and adds the frame. The adjustment moves the left and top
  // edges below zero, so the size is the difference of the edges and not right and bottom alone.
  static SIZE outer_size(UINT dpi) {
    RECT frame{0, 0, MulDiv(kInnerWidth, static_cast<int>(dpi), 96),
               MulDiv(kInnerHeight, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&frame, kStyle, FALSE, 0, dpi);
    return SIZE{frame.right - frame.left, frame.bottom - frame.top};
  }

  // The controls and their font at the scale of the window's screen.
  void lay_out(UINT dpi) {
    // At 120 dpi a logical 20 becomes 25 pixels and 92 becomes 115. MulDiv rounds to the nearest
    // pixel, where plain integer division would cut off.
    const auto px = [dpi](int logical) { return MulDiv(logical, static_cast<int>(dpi), 96); };
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    HFONT font =
        SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)
            ? CreateFontIndirectW(&metrics.lfMessageFont)
            : nullptr;
    const std::pair<HWND, Placement> controls[] = {{french_, kFrenchText},
                                                   {english_, kEnglishText},
                                                   {action_, kActionPlace},
                                                   {close_, kClosePlace}};
    for (const auto& [control, at] : controls) {
      MoveWindow(control, px(at.x), px(at.y), px(at.w), px(at.h), TRUE);
      if (font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    // The old font is deleted only after the controls have been given the new one, because
    // WM_SETFONT does not pass on ownership.
    if (font_ != nullptr) DeleteObject(font_);
    font_ = font;
  }

  static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = bound_object<NoticeWindowImpl>(hwnd, message, lparam);
    // No object is bound for the earliest messages of creation, nor for those sent while the
    // destructor takes the window down.
    if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
    switch (message) {
      case WM_COMMAND:
        // BN_CLICKED is 0, and so is the high word of the WM_COMMAND that the dialog keyboard
        // sends for Enter and Esc, so keys and mouse clicks pass the same tests. A notice without
        // an action ignores the button.
        if (HIWORD(wparam) == BN_CLICKED && LOWORD(wparam) == kActionButton && self->notice_.action)
          self->notice_.action();
        // DestroyWindow sends WM_DESTROY before it returns, so the closed callback has already run
        // when this line is done.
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
        // The system owns this brush, so it is neither kept nor deleted here.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      case WM_DESTROY:
        set_dialog_window(nullptr);
        // Cleared before the callback so that a destructor run from it does not destroy the window
        // a second time.
        self->hwnd_ = nullptr;
        // Moved to a local first because the callback may delete this object. Nothing after the
        // call touches self.
        if (auto closed = std::move(self->closed_)) closed();
        return 0;
      default:
        // The title bar's close button ends here too: the default handling of WM_CLOSE destroys
        // the window, which leads to WM_DESTROY above.
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }

  HWND french_ = nullptr;
  HWND english_ = nullptr;
  Notice notice_;
  std::function<void()> closed_;
  HWND hwnd_ = nullptr;
  HWND action_ = nullptr;
  HWND close_ = nullptr;
  HFONT font_ = nullptr;
};

// The download page in the browser, or, when it cannot be opened, its address to type.
void open_download_page() {
  // The notice stays open either way, so the user can press the button again.
  if (auto opened = shell_open(kWebView2DownloadPage); !opened) {
    const std::wstring text = wide(
        "La page de téléchargement n'a pas pu être ouverte / The download page could not be "
        "opened: " +
        opened.error() + "\n\n" + kWebView2DownloadPage);
    MessageBoxW(nullptr, text.c_str(), L"Tarnwick", MB_OK | MB_ICONERROR);
  }
}

// One button serves readers of both texts, so its label carries both languages.
constexpr char kDownloadLabel[] = "Télécharger WebView2 / Download WebView2";
constexpr char kCloseBoth[] = "Fermer / Close";

}  // namespace

// The values are positional: French text, English text, action label, close label, action, log
// line. Two swapped strings would still compile and appear in each other's place.
Notice runtime_missing_notice() {
  return {
      "Le runtime Microsoft Edge WebView2 n'est pas installé sur cet ordinateur. Le launcher "
      "Tarnwick en a besoin pour afficher son interface : téléchargez-le sur la page "
      "officielle de Microsoft, installez-le, puis relancez Tarnwick.",
      "The Microsoft Edge WebView2 Runtime is not installed on this computer. The Tarnwick "
      "launcher needs it to show its interface: download it from Microsoft's official page, "
      "install it, then start Tarnwick again.",
      kDownloadLabel,
      kCloseBoth,
      open_download_page,
      "the WebView2 runtime is not installed, so there is no web view: the window says how "
      "to get it"};
}

Notice runtime_too_old_notice() {
  return {
      "Le runtime Microsoft Edge WebView2 installé sur cet ordinateur est trop ancien pour le "
      "launcher Tarnwick : téléchargez sa dernière version sur la page officielle de "
      "Microsoft, installez-la, puis relancez Tarnwick.",
      "The Microsoft Edge WebView2 Runtime on this computer is too old for the Tarnwick "
      "launcher: download its latest version from Microsoft's official page, install it, "
      "then start Tarnwick again.",
      kDownloadLabel,
      kCloseBoth,
      open_download_page,
      "the WebView2 runtime lacks what the launcher needs: the window says how to update it"};
}

// The caller decides what restarting means; the function runs on the window's thread each time the
// button is pressed.
Notice interface_stopped_notice(std::function<void()> restart) {
  return {kInterfaceStoppedFrench, kInterfaceStoppedEnglish,
          kRestartLabel,           kCloseLabel,
          std::move(restart),      "the interface stopped: the window offers to restart"};
}

std::unique_ptr<NoticeWindow> open_notice(const std::string& title, Notice notice,
                                          std::function<void()> closed) {
  // The object is on the heap before open() because the window keeps a raw pointer to it;
  // returning the unique_ptr moves only the ownership, not the object. Dropping the result closes
  // the window.
  auto window = std::make_unique<NoticeWindowImpl>(std::move(notice), std::move(closed));
  if (!window->open(title)) return nullptr;
  return window;
}

}  // namespace tarnwick::platform::win32
