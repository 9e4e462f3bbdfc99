// The launcher's window on Windows: a frameless Win32 window holding a WebView2 web view.
// Compiled when the WebView2 SDK's header is on the include path (see cmake/FindWebView2.cmake);
// the SDK's loader is WebView2Loader.dll beside the executable (mingw cannot link the SDK's
// static loader, which is built for MSVC's runtime).
//
// The packed interface is served on https://<scheme>.localhost through the web view's
// resource filter; the page posts texts with window.chrome.webview.postMessage and hears the
// host through the delivery script shared with the other backends. Only moves bytes: what the
// window decides (navigations, links, host messages, a crashed page, closing) is
// platform/window_core's; what the page may ask is the bridge's (its dispatcher and permission
// set).
//
// The WebView2 documentation this follows, for each call that needs it:
//   creation:
//   https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/webview2-idl#createcorewebview2environmentwithoptions
//   failures:
//   https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2processfailedeventargs
//   requests:
//   https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2webresourcerequestedeventargs
//   settings:
//   https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2settings
//   memory: https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2_19
//   drag areas:
//   https://learn.microsoft.com/microsoft-edge/webview2/reference/win32/icorewebview2settings9
#if __has_include(<WebView2.h>)

#include <windows.h>
#include <shlwapi.h>
#include <WebView2.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "platform/page_delivery.hpp"
#include "platform/user_folders.hpp"
#include "platform/window.hpp"
#include "platform/window_core.hpp"
#include "platform/windows/win32_notice_window.hpp"
#include "platform/win32_text.hpp"
#include "platform/windows/win32_window_binding.hpp"
#include "platform/windows/wv2_response.hpp"
#include "platform/windows/wv2_window.hpp"

namespace tarnwick::platform {
namespace {

// A COM object around a function: the SDK's handlers all have one Invoke. Interface ids
// come from the IID_ constants WebView2.h defines (mingw has no __uuidof for them).
template <class Interface, const IID& Id, class... Args>
class Handler final : public Interface {
 public:
  explicit Handler(std::function<HRESULT(Args...)> body) : body_(std::move(body)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == Id) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return body_(args...); }

 private:
  std::atomic<ULONG> refs_{1};
  std::function<HRESULT(Args...)> body_;
};

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  void reset(T* p = nullptr) {
    if (p_ != nullptr) p_->Release();
    p_ = p;
  }
  void copy(T* p) {
    if (p != nullptr) p->AddRef();
    reset(p);
  }
  // Another interface of the same object, or an empty pointer.
  void query(IUnknown* from, const IID& id) {
    reset();
    if (from != nullptr) from->QueryInterface(id, reinterpret_cast<void**>(&p_));
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T** out() {
    reset();
    return &p_;
  }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// Hands `handler` to an add_X / CreateX call, which keeps its own reference.
template <class Interface, const IID& Id, class... Args, class Call>
HRESULT with_handler(std::type_identity_t<std::function<HRESULT(Args...)>> body, Call call) {
  ComPtr<Interface> handler;
  handler.reset(new Handler<Interface, Id, Args...>(std::move(body)));
  return call(handler.get());
}

// A text the web view allocated, released with CoTaskMemFree.
std::string take_text(LPWSTR text) {
  if (text == nullptr) return {};
  std::string out = win32::narrow_lossy(text);
  CoTaskMemFree(text);
  return out;
}

std::wstring wide(const std::string& s) { return win32::widen(s).value_or(std::wstring()); }

COLORREF parse_colour(const std::string& hex) {
  unsigned r = 0, g = 0, b = 0;
  if (hex.size() == 7 && hex[0] == '#') std::sscanf(hex.c_str() + 1, "%02x%02x%02x", &r, &g, &b);
  return RGB(r, g, b);
}

// An HRESULT as Windows' own tools print it, "0x80070002".
std::string describe(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

WindowFailure failure(const std::string& french, const std::string& english, HRESULT hr) {
  return {french + " (" + describe(hr) + ")", english + " (" + describe(hr) + ")"};
}

// Posted by the ProcessFailed handler with the failure's kind, so a reload or the notice that
// replaces the web view runs outside the web view's own callback.
constexpr UINT kProcessFailed = WM_APP + 1;
// Window::close from the host: apart from WM_CLOSE, which the system sends too.
constexpr UINT kHostClose = WM_APP + 2;

constexpr char kNoPageLine[] = "tarnwick: no web view to receive the page message: ";

class WebViewWindow final : public Window, private PageView {
 public:
  WebViewWindow(const WindowOptions& options, WindowCallbacks callbacks, WebView2Runtime runtime)
      : core_(options, std::move(callbacks)), runtime_(std::move(runtime)) {
    core_.attach(this);
  }

  ~WebViewWindow() override {
    *alive_ = false;
    close_webview();
    notice_.reset();
    if (hwnd_ != nullptr) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
  }

  // The frame, shown at once in the page's background colour; the web view follows when the
  // runtime has made it. Why, when the frame itself cannot be made.
  std::optional<WindowFailure> open() {
    if (auto error = create_frame()) return error;
    ShowWindow(hwnd_, SW_SHOW);
    focus();
    start_environment();
    return std::nullopt;
  }

  std::string label() const override { return core_.description().label; }
  void minimize() override {
    if (core_.description().minimizable && hwnd_ != nullptr) ShowWindow(hwnd_, SW_MINIMIZE);
  }
  void close() override {
    if (!core_.may_close(CloseRequest::Host)) return;
    if (notice_) {
      PostMessageW(static_cast<HWND>(notice_->native_handle()), WM_CLOSE, 0, 0);
    } else if (hwnd_ != nullptr) {
      PostMessageW(hwnd_, kHostClose, 0, 0);
    }
  }
  // Where the runtime has non-client regions it moves the window itself from the page's
  // app-region: drag strip. Elsewhere the page asks on mouse-down; the system's own move loop
  // then follows the mouse, as a press on a title bar would. Posted, so the web view's message
  // handler returns first.
  void start_dragging() override {
    if (hwnd_ == nullptr || runtime_drags_) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    ReleaseCapture();
    PostMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
  }
  void toggle_maximize() override {
    if (!core_.description().maximizable || hwnd_ == nullptr) return;
    ShowWindow(hwnd_, IsZoomed(hwnd_) ? SW_RESTORE : SW_MAXIMIZE);
  }
  void show() override {
    if (notice_) {
      notice_->focus();
    } else if (hwnd_ != nullptr) {
      ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
    }
  }
  void focus() override {
    if (notice_) {
      notice_->focus();
      return;
    }
    if (hwnd_ == nullptr) return;
    SetForegroundWindow(hwnd_);
    if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }
  void post_to_page(const std::string& json_text) override {
    if (notice_ && !core_.is_closed()) {
      // No page is there to hear it: one line each on standard error.
      std::fprintf(stderr, "%s%s\n", kNoPageLine, json_text.c_str());
      std::fflush(stderr);
      return;
    }
    core_.post_to_page(json_text);
  }
  void* native_handle() const override { return notice_ ? notice_->native_handle() : hwnd_; }

 private:
  std::optional<WindowFailure> create_frame() {
    const auto& description = core_.description();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.style = CS_DROPSHADOW;
    cls.lpfnWndProc = &WebViewWindow::window_proc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    cls.lpszClassName = L"TarnwickWindow";
    RegisterClassExW(&cls);
    background_ = CreateSolidBrush(parse_colour(description.background));

    // No system frame: the interface draws its own title bar.
    style_ =
        description.decorations ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU : WS_POPUP | WS_SYSMENU;
    if (description.minimizable) style_ |= WS_MINIMIZEBOX;
    if (description.maximizable) style_ |= WS_MAXIMIZEBOX;
    if (description.resizable) style_ |= WS_THICKFRAME;

    // Made at the primary screen's scale, then fitted to the scale of the screen it lands on.
    const UINT dpi = GetDpiForSystem();
    fit_to_scale(dpi);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int x =
        description.centred ? work.left + ((work.right - work.left) - width_) / 2 : CW_USEDEFAULT;
    const int y =
        description.centred ? work.top + ((work.bottom - work.top) - height_) / 2 : CW_USEDEFAULT;
    hwnd_ = CreateWindowExW(WS_EX_APPWINDOW, cls.lpszClassName, wide(description.title).c_str(),
                            style_, x, y, width_, height_, nullptr, nullptr, instance, this);
    if (hwnd_ == nullptr)
      return failure("impossible de créer la fenêtre", "cannot create the window",
                     HRESULT_FROM_WIN32(GetLastError()));
    if (const UINT here = GetDpiForWindow(hwnd_); here != dpi) {
      fit_to_scale(here);
      SetWindowPos(hwnd_, nullptr, 0, 0, width_, height_,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return std::nullopt;
  }

  // The outer size that gives the description's inner size in logical pixels at `dpi`.
  void fit_to_scale(UINT dpi) {
    RECT frame{0, 0, MulDiv(core_.description().width, static_cast<int>(dpi), 96),
               MulDiv(core_.description().height, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&frame, style_, FALSE, WS_EX_APPWINDOW, dpi);
    width_ = frame.right - frame.left;
    height_ = frame.bottom - frame.top;
  }

  // The environment finds the installed runtime. Its handler may run at once, inside the
  // call, or later from the loop; it checks that the window still exists.
  void start_environment() {
    // The web view's own storage (the interface's preferences) in the user's local folder;
    // never WebView2's default beside the executable, which Program Files does not let us write.
    const auto local = user_folder(UserFolder::LocalData, system_environment());
    if (!local)
      return creation_failed(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND), kStartFr, kStartEn);
    const std::wstring data_folder = wide(*local + "\\" + core_.options().app_id + "\\WebView2");
    auto answered = std::make_shared<bool>(false);
    const HRESULT started =
        with_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                     IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                     ICoreWebView2Environment*>(
            [this, alive = alive_, answered](HRESULT result,
                                             ICoreWebView2Environment* made) -> HRESULT {
              *answered = true;
              if (*alive) environment_ready(SUCCEEDED(result) && !made ? E_POINTER : result, made);
              return S_OK;
            },
            [&](ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
              return runtime_.create_environment(data_folder.c_str(), handler);
            });
    if (FAILED(started) && !*answered) creation_failed(started, kStartFr, kStartEn);
  }

  void environment_ready(HRESULT result, ICoreWebView2Environment* made) {
    if (FAILED(result)) return creation_failed(result, kStartFr, kStartEn);
    environment_.copy(made);
    auto answered = std::make_shared<bool>(false);
    const HRESULT asked =
        with_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                     IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                     ICoreWebView2Controller*>(
            [this, alive = alive_, answered](HRESULT created,
                                             ICoreWebView2Controller* controller) -> HRESULT {
              *answered = true;
              if (*alive)
                controller_ready(SUCCEEDED(created) && !controller ? E_POINTER : created,
                                 controller);
              return S_OK;
            },
            [this](ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
              return environment_->CreateCoreWebView2Controller(hwnd_, handler);
            });
    if (FAILED(asked) && !*answered) creation_failed(asked, kViewFr, kViewEn);
  }

  void controller_ready(HRESULT result, ICoreWebView2Controller* made) {
    if (FAILED(result)) return creation_failed(result, kViewFr, kViewEn);
    if (hwnd_ == nullptr) return;  // closed meanwhile
    controller_.copy(made);
    if (const HRESULT hr = attach(); FAILED(hr))
      return creation_failed(hr, "impossible de préparer la vue web", "cannot set up the web view");
    const HRESULT hr = webview_->Navigate(wide(core_.description().entry_url).c_str());
    if (FAILED(hr))
      return creation_failed(hr, "impossible de charger l'interface", "cannot load the interface");
    if (GetForegroundWindow() == hwnd_)
      controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }

  // The loader's documented answers: no runtime (ERROR_FILE_NOT_FOUND, or
  // ERROR_PRODUCT_UNINSTALLED for one being removed) and a runtime older than the interfaces
  // this window needs (E_NOINTERFACE) each have their notice; anything else is told with its
  // code and ends the launcher.
  void creation_failed(HRESULT hr, const char* french, const char* english) {
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
        hr == HRESULT_FROM_WIN32(ERROR_PRODUCT_UNINSTALLED))
      return replace_with_notice(win32::runtime_missing_notice());
    if (hr == E_NOINTERFACE) return replace_with_notice(win32::runtime_too_old_notice());
    close_webview();
    if (runtime_.report_failure) {
      runtime_.report_failure(
          hr == RPC_E_CHANGED_MODE
              ? failure("le fil principal n'est pas un appartement monothread (STA)",
                        "the main thread is not a single-threaded apartment", hr)
              : failure(french, english, hr));
    }
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  }

  // The notice takes the frame's place: the frame goes, the notice's own close ends the window.
  void replace_with_notice(win32::Notice notice) {
    close_webview();
    notice_ = win32::open_notice(core_.description().title, std::move(notice),
                                 [this] { core_.closed(); });
    if (hwnd_ != nullptr) {
      if (notice_) replacing_ = true;
      DestroyWindow(hwnd_);
    }
  }

  HRESULT attach() {
    HRESULT hr = controller_->get_CoreWebView2(webview_.out());
    if (FAILED(hr)) return hr;
    if (hr = configure(); FAILED(hr)) return hr;
    ComPtr<ICoreWebView2Controller2> coloured;
    coloured.query(controller_.get(), IID_ICoreWebView2Controller2);
    if (coloured) {
      const COLORREF c = parse_colour(core_.description().background);
      if (hr = coloured->put_DefaultBackgroundColor(
              COREWEBVIEW2_COLOR{255, GetRValue(c), GetGValue(c), GetBValue(c)});
          FAILED(hr))
        return hr;
    }
    resize();

    const std::wstring filter = wide(core_.options().internal_origin + "/*");
    if (hr = webview_->AddWebResourceRequestedFilter(filter.c_str(),
                                                     COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
        FAILED(hr))
      return hr;
    // The answer when no other can be made, made while nothing is wrong yet.
    if (hr = environment_->CreateWebResourceResponse(nullptr, 500, L"Internal Server Error", L"",
                                                     refusal_.out());
        FAILED(hr))
      return hr;
    // Before the first navigation, so every document of the page runs it from its start.
    // Without it the page still works; only its console stays out of the log.
    if (FAILED(hr = webview_->AddScriptToExecuteOnDocumentCreated(wide(page_start_script()).c_str(),
                                                                  nullptr)))
      std::fprintf(stderr, "tarnwick: the page's console will not reach the log (%s)\n",
                   describe(hr).c_str());
    // Close() releases every handler (close_webview), so the registrations are not kept to
    // be removed one by one.
    EventRegistrationToken token{};
    hr = with_handler<ICoreWebView2WebResourceRequestedEventHandler,
                      IID_ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                      ICoreWebView2WebResourceRequestedEventArgs*>(
        [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
          return serve(args);
        },
        [&](auto* handler) { return webview_->add_WebResourceRequested(handler, &token); });
    if (FAILED(hr)) return hr;
    hr = with_handler<ICoreWebView2WebMessageReceivedEventHandler,
                      IID_ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*,
                      ICoreWebView2WebMessageReceivedEventArgs*>(
        [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
          return receive(args);
        },
        [&](auto* handler) { return webview_->add_WebMessageReceived(handler, &token); });
    if (FAILED(hr)) return hr;
    hr = with_handler<ICoreWebView2NewWindowRequestedEventHandler,
                      IID_ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*,
                      ICoreWebView2NewWindowRequestedEventArgs*>(
        [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
          LPWSTR uri = nullptr;
          args->get_Uri(&uri);
          // Handled: never a second window, whatever the core decides.
          args->put_Handled(TRUE);
          core_.new_window_requested(take_text(uri));
          return S_OK;
        },
        [&](auto* handler) { return webview_->add_NewWindowRequested(handler, &token); });
    if (FAILED(hr)) return hr;
    for (const bool frames : {false, true}) {
      hr = with_handler<ICoreWebView2NavigationStartingEventHandler,
                        IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                        ICoreWebView2NavigationStartingEventArgs*>(
          [this, frames](ICoreWebView2*,
                         ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
            LPWSTR uri = nullptr;
            args->get_Uri(&uri);
            if (!core_.allow_navigation(take_text(uri))) {
              args->put_Cancel(TRUE);
            } else if (!frames) {
              core_.page_loading();
            }
            return S_OK;
          },
          [&](auto* handler) {
            return frames ? webview_->add_FrameNavigationStarting(handler, &token)
                          : webview_->add_NavigationStarting(handler, &token);
          });
      if (FAILED(hr)) return hr;
    }
    // At the latest when its navigation ends (also a refused or same-document one), the page
    // that is there takes the messages held for it.
    hr = with_handler<ICoreWebView2NavigationCompletedEventHandler,
                      IID_ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
                      ICoreWebView2NavigationCompletedEventArgs*>(
        [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) {
          core_.page_ready();
          return S_OK;
        },
        [&](auto* handler) { return webview_->add_NavigationCompleted(handler, &token); });
    if (FAILED(hr)) return hr;
    hr = with_handler<ICoreWebView2ProcessFailedEventHandler,
                      IID_ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*,
                      ICoreWebView2ProcessFailedEventArgs*>(
        [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
          COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
          if (SUCCEEDED(args->get_ProcessFailedKind(&kind)))
            PostMessageW(hwnd_, kProcessFailed, static_cast<WPARAM>(kind), 0);
          return S_OK;
        },
        [&](auto* handler) { return webview_->add_ProcessFailed(handler, &token); });
    if (FAILED(hr)) return hr;
    // Normally earlier: once the new document's own scripts have run.
    ComPtr<ICoreWebView2_2> with_dom_events;
    with_dom_events.query(webview_.get(), IID_ICoreWebView2_2);
    if (!with_dom_events) return E_NOINTERFACE;
    return with_handler<ICoreWebView2DOMContentLoadedEventHandler,
                        IID_ICoreWebView2DOMContentLoadedEventHandler, ICoreWebView2*,
                        ICoreWebView2DOMContentLoadedEventArgs*>(
        [this](ICoreWebView2*, ICoreWebView2DOMContentLoadedEventArgs*) {
          core_.page_ready();
          return S_OK;
        },
        [&](auto* handler) { return with_dom_events->add_DOMContentLoaded(handler, &token); });
  }

  // What the product turns off: the web view is the launcher, not a browser.
  // Every runtime since 1.0.864 has Settings3 (the browser's keys), so its absence is a
  // runtime too old; the later interfaces only narrow a browser's habits further, or let the
  // page's drag strip move the window (Settings9, CSS app-region: drag), and are taken when
  // the installed runtime has them.
  HRESULT configure() {
    const BOOL developer = runtime_.developer_features ? TRUE : FALSE;
    ComPtr<ICoreWebView2Settings> settings;
    HRESULT hr = webview_->get_Settings(settings.out());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = settings->put_IsWebMessageEnabled(TRUE))) return hr;
    if (FAILED(hr = settings->put_AreDevToolsEnabled(developer))) return hr;
    if (FAILED(hr = settings->put_AreDefaultContextMenusEnabled(developer))) return hr;
    if (FAILED(hr = settings->put_IsZoomControlEnabled(FALSE))) return hr;
    if (FAILED(hr = settings->put_IsStatusBarEnabled(FALSE))) return hr;
    if (FAILED(hr = settings->put_AreDefaultScriptDialogsEnabled(FALSE))) return hr;
    ComPtr<ICoreWebView2Settings3> keys;
    keys.query(settings.get(), IID_ICoreWebView2Settings3);
    if (!keys) return E_NOINTERFACE;
    if (FAILED(hr = keys->put_AreBrowserAcceleratorKeysEnabled(developer))) return hr;
    ComPtr<ICoreWebView2Settings4> autofill;
    autofill.query(settings.get(), IID_ICoreWebView2Settings4);
    if (autofill) {
      if (FAILED(hr = autofill->put_IsGeneralAutofillEnabled(FALSE))) return hr;
      if (FAILED(hr = autofill->put_IsPasswordAutosaveEnabled(FALSE))) return hr;
    }
    ComPtr<ICoreWebView2Settings5> pinch;
    pinch.query(settings.get(), IID_ICoreWebView2Settings5);
    if (pinch && FAILED(hr = pinch->put_IsPinchZoomEnabled(FALSE))) return hr;
    ComPtr<ICoreWebView2Settings6> swipe;
    swipe.query(settings.get(), IID_ICoreWebView2Settings6);
    if (swipe && FAILED(hr = swipe->put_IsSwipeNavigationEnabled(FALSE))) return hr;
    ComPtr<ICoreWebView2Settings9> regions;
    regions.query(settings.get(), IID_ICoreWebView2Settings9);
    if (regions) {
      if (FAILED(hr = regions->put_IsNonClientRegionSupportEnabled(TRUE))) return hr;
      runtime_drags_ = true;
    }
    return S_OK;
  }

  HRESULT receive(ICoreWebView2WebMessageReceivedEventArgs* args) {
    // Only texts are messages of the channel; anything else is not ours.
    LPWSTR text = nullptr;
    if (FAILED(args->TryGetWebMessageAsString(&text))) return S_OK;
    LPWSTR source = nullptr;
    args->get_Source(&source);
    // This event carries the top-level document's messages only (frames have their own
    // event, which nothing listens to); the source is that document's address.
    core_.message_from_page(PageMessage{take_text(text), take_text(source), true});
    return S_OK;
  }

  // Every request of the filtered origin gets an answer here: one left unanswered would go
  // to the network, and *.localhost is loopback, whatever listens there.
  HRESULT serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
    const SchemeResponse answer = answer_for(args);
    ComPtr<IStream> body;
    body.reset(SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()),
                                 static_cast<UINT>(answer.body.size())));
    ComPtr<ICoreWebView2WebResourceResponse> response;
    HRESULT hr = environment_->CreateWebResourceResponse(
        body.get(), answer.status, wide(reason_phrase(answer.status)).c_str(),
        wide(response_headers(answer)).c_str(), response.out());
    if (FAILED(hr)) {
      std::fprintf(stderr, "tarnwick: cannot answer a request of the interface (%s)\n",
                   describe(hr).c_str());
      return args->put_Response(refusal_.get());
    }
    return args->put_Response(response.get());
  }

  SchemeResponse answer_for(ICoreWebView2WebResourceRequestedEventArgs* args) const {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    LPWSTR uri_text = nullptr;
    if (FAILED(args->get_Request(request.out())) || FAILED(request->get_Uri(&uri_text)))
      return SchemeResponse{500, "text/plain; charset=utf-8", "Internal Server Error", {}};
    // The filter matches this origin only; the path still carries its query, which the
    // server drops.
    const auto path = path_on_origin(take_text(uri_text), core_.options().internal_origin);
    if (!path) return SchemeResponse{404, "text/plain; charset=utf-8", "Not found", {}};
    return core_.serve(*path);
  }

  void run_script(const std::string& script) override {
    if (webview_) webview_->ExecuteScript(wide(script).c_str(), nullptr);
  }

  // A page whose renderer ended is loaded again in the same web view; without its browser
  // process the web view is gone, so the environment and the web view are made anew.
  void reload() override {
    if (!browser_gone_) {
      if (webview_) webview_->Reload();
      return;
    }
    browser_gone_ = false;
    close_webview();
    environment_.reset();
    start_environment();
  }

  void show_interface_stopped() override {
    // Returns only when the restart failed (the host said why); the notice stays.
    replace_with_notice(win32::interface_stopped_notice([this] { core_.restart_requested(); }));
  }

  void process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
    switch (kind) {
      case COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED:
        browser_gone_ = true;
        core_.page_ended();
        return;
      case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED:
        core_.page_ended();
        return;
      case COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE:
        core_.page_unresponsive();
        return;
      default:
        // A frame's, the GPU's or a utility process: the runtime starts them again itself.
        std::fprintf(stderr, "tarnwick: a web view helper process ended (kind %d)\n",
                     static_cast<int>(kind));
        return;
    }
  }

  // Once: after it, the web view's methods fail and its handlers no longer run, so nothing
  // queued behind the window's end reaches it.
  void close_webview() {
    if (controller_) controller_->Close();
    refusal_.reset();
    webview_.reset();
    controller_.reset();
  }

  void resize() {
    if (!controller_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    controller_->put_Bounds(client);
  }

  // A child web view hears nothing of its minimised top window: told here, so the page is
  // hidden (its slower cadences) and, where the runtime offers it, gives back memory until
  // the window comes back.
  void set_minimised(bool minimised) {
    if (!controller_) return;
    controller_->put_IsVisible(minimised ? FALSE : TRUE);
    ComPtr<ICoreWebView2_19> memory;
    memory.query(webview_.get(), IID_ICoreWebView2_19);
    if (memory)
      memory->put_MemoryUsageTargetLevel(minimised ? COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_LOW
                                                   : COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL_NORMAL);
  }

  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = win32::bound_object<WebViewWindow>(hwnd, message, lparam);
    if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
    switch (message) {
      case WM_ERASEBKGND: {
        // The page's background until the web view covers the frame.
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wparam), &client, self->background_);
        return 1;
      }
      case WM_SIZE:
        if (wparam == SIZE_MINIMIZED) {
          self->set_minimised(true);
        } else {
          self->set_minimised(false);
          self->resize();
        }
        return 0;
      case WM_MOVE:
      case WM_MOVING:
        // Drop-downs, IME candidates and accessibility bounds follow the window.
        if (self->controller_) self->controller_->NotifyParentWindowPositionChanged();
        return DefWindowProcW(hwnd, message, wparam, lparam);
      case WM_DPICHANGED: {
        // Moved to a screen of another scale: the size for that scale, centred where the
        // system suggests the window go.
        self->fit_to_scale(HIWORD(wparam));
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        const int x = (suggested->left + suggested->right - self->width_) / 2;
        const int y = (suggested->top + suggested->bottom - self->height_) / 2;
        SetWindowPos(hwnd, nullptr, x, y, self->width_, self->height_,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = POINT{self->width_, self->height_};
        if (!self->core_.description().resizable) limits->ptMaxTrackSize = limits->ptMinTrackSize;
        return 0;
      }
      case WM_SETFOCUS:
        if (self->controller_)
          self->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        return 0;
      case WM_CLOSE:
        if (!self->core_.may_close(CloseRequest::System)) return 0;
        [[fallthrough]];
      case kHostClose:
        // The web view first, while its parent window still exists.
        self->close_webview();
        DestroyWindow(hwnd);
        return 0;
      case kProcessFailed:
        self->process_failed(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(wparam));
        return 0;
      case WM_DESTROY:
        self->hwnd_ = nullptr;
        if (self->background_ != nullptr) DeleteObject(self->background_);
        self->background_ = nullptr;
        // Replaced by a notice: the window lives on in it.
        if (!self->replacing_) self->core_.closed();
        return 0;
      default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }

  static constexpr char kStartFr[] = "impossible de démarrer la vue web (WebView2)";
  static constexpr char kStartEn[] = "cannot start the web view (WebView2)";
  static constexpr char kViewFr[] = "impossible de créer la vue web";
  static constexpr char kViewEn[] = "cannot create the web view";

  WindowCore core_;
  WebView2Runtime runtime_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  HWND hwnd_ = nullptr;
  HBRUSH background_ = nullptr;
  DWORD style_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool browser_gone_ = false;
  bool runtime_drags_ = false;
  bool replacing_ = false;
  std::unique_ptr<win32::NoticeWindow> notice_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
  ComPtr<ICoreWebView2WebResourceResponse> refusal_;
};

// The loader's entry point, from WebView2Loader.dll in the executable's own folder only.
using CreateEnvironment = decltype(&CreateCoreWebView2EnvironmentWithOptions);
CreateEnvironment load_loader() {
  HMODULE loader =
      LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (loader == nullptr) return nullptr;
  const FARPROC entry = GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions");
  // Through void(*)(), the generic function pointer type: the export's real signature is the
  // SDK's declaration.
  return reinterpret_cast<CreateEnvironment>(reinterpret_cast<void (*)()>(entry));
}

// The launcher has no console: a message box, in French then in English.
void message_box(const WindowFailure& why) {
  const std::wstring text = wide("Le launcher n'a pas pu ouvrir sa fenêtre : " + why.french +
                                 "\n\nThe launcher could not open its window: " + why.english);
  MessageBoxW(nullptr, text.c_str(), L"Tarnwick", MB_OK | MB_ICONERROR);
}

}  // namespace

Result<std::unique_ptr<Window>> create_webview2_window(const WindowOptions& options,
                                                       WindowCallbacks callbacks,
                                                       WebView2Runtime runtime) {
  auto report = runtime.report_failure;
  auto window = std::make_unique<WebViewWindow>(options, std::move(callbacks), std::move(runtime));
  if (auto why = window->open()) {
    if (report) report(*why);
    return Result<std::unique_ptr<Window>>::fail(why->english);
  }
  return Result<std::unique_ptr<Window>>::ok(std::move(window));
}

Result<std::unique_ptr<Window>> create_window(const WindowOptions& options,
                                              WindowCallbacks callbacks) {
  const CreateEnvironment create = load_loader();
  if (create == nullptr) {
    const WindowFailure why{"WebView2Loader.dll manque à côté du launcher ; réinstallez-le",
                            "WebView2Loader.dll is missing beside the launcher; reinstall it"};
    message_box(why);
    return Result<std::unique_ptr<Window>>::fail(why.english);
  }
  WebView2Runtime runtime;
  runtime.create_environment = [create](PCWSTR data_folder, auto* handler) {
    return create(nullptr, data_folder, nullptr, handler);
  };
  runtime.report_failure = message_box;
#ifdef TARNWICK_WEBVIEW_DEVELOPER
  runtime.developer_features = true;
#endif
  return create_webview2_window(options, std::move(callbacks), std::move(runtime));
}

}  // namespace tarnwick::platform

#endif
