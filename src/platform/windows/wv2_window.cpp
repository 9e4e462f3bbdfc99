// The launcher's window on Windows: a frameless Win32 window holding a WebView2 web view.
// Compiled when the WebView2 SDK's header is on the include path (see cmake/FindWebView2.cmake);
// the SDK's loader is WebView2Loader.dll beside the executable (mingw cannot link the SDK's
// static loader, which is built for MSVC's runtime).
//
// The packed interface is served on https://<scheme>.localhost through the web view's
// resource filter; the page posts texts with window.chrome.webview.postMessage and hears the
// host through the delivery script shared with the other backends. Only moves bytes: which
// documents may load and which links leave follow lib/'s header-only rules, which documents
// may speak and what they may ask is decided in lib/.
#if __has_include(<WebView2.h>)

#include <windows.h>
#include <shlwapi.h>
#include <WebView2.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "lib/external_url.hpp"
#include "bridge/origin.hpp"
#include "platform/page_delivery.hpp"
#include "platform/window.hpp"
#include "platform/windows/win32_runtime_missing_window.hpp"
#include "platform/user_folders.hpp"
#include "platform/windows/win32_text.hpp"
#include "platform/windows/win32_window_binding.hpp"
#include "platform/windows/wv2_response.hpp"

namespace tarnwick::platform {
namespace {

// Developer builds keep the web view's developer tools, its context menu (which opens them)
// and the browser's own keys (F5, F12); the product turns them off.
#ifdef TARNWICK_WEBVIEW_DEVELOPER
constexpr BOOL kDeveloperFeatures = TRUE;
#else
constexpr BOOL kDeveloperFeatures = FALSE;
#endif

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

// Why the window could not be made, in both of the launcher's languages; no texts when the
// launcher was asked to end meanwhile, which is nothing to report.
struct Failure {
  std::string french;
  std::string english;
};

Failure failure(const std::string& french, const std::string& english, HRESULT hr) {
  return {french + " (" + describe(hr) + ")", english + " (" + describe(hr) + ")"};
}

// The outcome of an asynchronous creation. Shared with its completion handler, which may
// still run after the caller stopped waiting (the loop was asked to end).
struct Completion {
  bool done = false;
  HRESULT outcome = E_FAIL;
};

// Runs the thread's messages until `completion` is done; false when the loop was asked to end
// meanwhile (the request is passed on to the main loop).
bool pump_until(const Completion& completion) {
  MSG message;
  while (!completion.done) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (got < 0) return false;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

using CreateEnvironment = decltype(&CreateCoreWebView2EnvironmentWithOptions);

// The loader's entry point, from WebView2Loader.dll in the executable's own folder only.
CreateEnvironment load_loader() {
  HMODULE loader =
      LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (loader == nullptr) return nullptr;
  const FARPROC entry = GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions");
  // Through void(*)(), the generic function pointer type: the export's real signature is the
  // SDK's declaration.
  return reinterpret_cast<CreateEnvironment>(reinterpret_cast<void (*)()>(entry));
}

// What the launcher says when its web view cannot be made or is lost: it has no console, so
// a message box, in French then in English.
void report_failure(const Failure& why) {
  const std::wstring text = wide("Le launcher n'a pas pu ouvrir sa fenêtre : " + why.french +
                                 "\n\nThe launcher could not open its window: " + why.english);
  MessageBoxW(nullptr, text.c_str(), L"Tarnwick", MB_OK | MB_ICONERROR);
}

// Posted by the ProcessFailed handler, so the report's message box runs outside the web
// view's callback.
constexpr UINT kBrowserProcessExited = WM_APP + 1;

// The environment, which finds the installed runtime: the not-found error when there is none.
HRESULT create_environment(CreateEnvironment create, const std::string& app_id,
                           ComPtr<ICoreWebView2Environment>& out) {
  // The web view's own storage (the interface's preferences) in the user's local folder;
  // never WebView2's default beside the executable, which Program Files does not let us write.
  const auto local = user_folder(UserFolder::LocalData, system_environment());
  if (!local) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  const std::wstring data_folder = wide(*local + "\\" + app_id + "\\WebView2");
  auto completion = std::make_shared<Completion>();
  auto environment = std::make_shared<ComPtr<ICoreWebView2Environment>>();
  const HRESULT started =
      with_handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                   IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                   ICoreWebView2Environment*>(
          [completion, environment](HRESULT result, ICoreWebView2Environment* made) -> HRESULT {
            completion->outcome = SUCCEEDED(result) && made == nullptr ? E_POINTER : result;
            if (SUCCEEDED(completion->outcome)) environment->copy(made);
            completion->done = true;
            return S_OK;
          },
          [&](ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
            return create(nullptr, data_folder.c_str(), nullptr, handler);
          });
  if (FAILED(started)) return started;
  if (!pump_until(*completion)) return E_ABORT;
  out.copy(environment->get());
  return completion->outcome;
}

class WebViewWindow final : public Window {
 public:
  WebViewWindow(const WindowOptions& options, WindowCallbacks callbacks,
                ComPtr<ICoreWebView2Environment>& environment)
      : description_(options.description),
        origin_(options.internal_origin),
        callbacks_(std::move(callbacks)) {
    environment_.copy(environment.get());
  }

  // After a failed open(); a normal close has already closed the web view in WM_CLOSE.
  ~WebViewWindow() override {
    close_webview();
    if (hwnd_ != nullptr) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
  }

  // The frame, its web view and the page; why, when any of them fails.
  std::optional<Failure> open() {
    if (auto error = create_frame()) return error;
    auto completion = std::make_shared<Completion>();
    auto controller = std::make_shared<ComPtr<ICoreWebView2Controller>>();
    const HRESULT asked =
        with_handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                     IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                     ICoreWebView2Controller*>(
            [completion, controller](HRESULT result, ICoreWebView2Controller* made) -> HRESULT {
              completion->outcome = SUCCEEDED(result) && made == nullptr ? E_POINTER : result;
              if (SUCCEEDED(completion->outcome)) controller->copy(made);
              completion->done = true;
              return S_OK;
            },
            [this](ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
              return environment_->CreateCoreWebView2Controller(hwnd_, handler);
            });
    if (FAILED(asked))
      return failure("impossible de créer la vue web", "cannot create the web view", asked);
    if (!pump_until(*completion)) return Failure{};
    if (FAILED(completion->outcome))
      return failure("impossible de créer la vue web", "cannot create the web view",
                     completion->outcome);
    controller_.copy(controller->get());
    if (const HRESULT hr = attach(); FAILED(hr))
      return failure("impossible de préparer la vue web", "cannot set up the web view", hr);
    if (const HRESULT hr = webview_->Navigate(wide(description_.entry_url).c_str()); FAILED(hr))
      return failure("impossible de charger l'interface", "cannot load the interface", hr);

    ShowWindow(hwnd_, SW_SHOW);
    focus();
    return std::nullopt;
  }

  std::string label() const override { return description_.label; }
  void minimize() override {
    if (description_.minimizable) ShowWindow(hwnd_, SW_MINIMIZE);
  }
  void close() override { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
  // The page asks on mouse-down; the system's own move loop then follows the mouse, as a
  // press on a title bar would. Posted, so the web view's message handler returns first.
  void start_dragging() override {
    POINT cursor{};
    GetCursorPos(&cursor);
    ReleaseCapture();
    PostMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
  }
  void toggle_maximize() override {
    if (!description_.maximizable) return;
    ShowWindow(hwnd_, IsZoomed(hwnd_) ? SW_RESTORE : SW_MAXIMIZE);
  }
  void show() override { ShowWindow(hwnd_, SW_SHOW); }
  void focus() override {
    SetForegroundWindow(hwnd_);
    if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }
  void post_to_page(const std::string& json_text) override {
    pending_.push_back(wide(page_delivery_script(json_text)));
    flush();
  }
  void* native_handle() const override { return hwnd_; }

 private:
  std::optional<Failure> create_frame() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.style = CS_DROPSHADOW;
    cls.lpfnWndProc = &WebViewWindow::window_proc;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    cls.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    cls.hbrBackground = CreateSolidBrush(parse_colour(description_.background));
    cls.lpszClassName = L"TarnwickWindow";
    RegisterClassExW(&cls);

    // No system frame: the interface draws its own title bar.
    style_ =
        description_.decorations ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU : WS_POPUP | WS_SYSMENU;
    if (description_.minimizable) style_ |= WS_MINIMIZEBOX;
    if (description_.maximizable) style_ |= WS_MAXIMIZEBOX;
    if (description_.resizable) style_ |= WS_THICKFRAME;

    // Made at the primary screen's scale, then fitted to the scale of the screen it lands on.
    const UINT dpi = GetDpiForSystem();
    fit_to_scale(dpi);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int x =
        description_.centred ? work.left + ((work.right - work.left) - width_) / 2 : CW_USEDEFAULT;
    const int y =
        description_.centred ? work.top + ((work.bottom - work.top) - height_) / 2 : CW_USEDEFAULT;
    hwnd_ = CreateWindowExW(WS_EX_APPWINDOW, cls.lpszClassName, wide(description_.title).c_str(),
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
    RECT frame{0, 0, MulDiv(description_.width, static_cast<int>(dpi), 96),
               MulDiv(description_.height, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&frame, style_, FALSE, WS_EX_APPWINDOW, dpi);
    width_ = frame.right - frame.left;
    height_ = frame.bottom - frame.top;
  }

  HRESULT attach() {
    HRESULT hr = controller_->get_CoreWebView2(webview_.out());
    if (FAILED(hr)) return hr;
    if (hr = configure(); FAILED(hr)) return hr;
    ComPtr<ICoreWebView2Controller2> coloured;
    coloured.query(controller_.get(), IID_ICoreWebView2Controller2);
    if (coloured) {
      const COLORREF c = parse_colour(description_.background);
      if (hr = coloured->put_DefaultBackgroundColor(
              COREWEBVIEW2_COLOR{255, GetRValue(c), GetGValue(c), GetBValue(c)});
          FAILED(hr))
        return hr;
    }
    resize();

    const std::wstring filter = wide(origin_ + "/*");
    if (hr = webview_->AddWebResourceRequestedFilter(filter.c_str(),
                                                     COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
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
          // target="_blank" and window.open: never a second window; the system browser gets
          // the address when the one rule for such links allows it.
          args->put_Handled(TRUE);
          const std::string url = take_text(uri);
          if (!is_external_link(url)) {
            std::fprintf(stderr, "tarnwick: refused to open a new window for %s\n",
                         url.empty() ? "(none)" : url.c_str());
          } else if (callbacks_.on_new_window) {
            callbacks_.on_new_window(url);
          }
          return S_OK;
        },
        [&](auto* handler) { return webview_->add_NewWindowRequested(handler, &token); });
    if (FAILED(hr)) return hr;
    // The window, and every frame in it, stays on the packed interface.
    for (const bool frames : {false, true}) {
      hr = with_handler<ICoreWebView2NavigationStartingEventHandler,
                        IID_ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*,
                        ICoreWebView2NavigationStartingEventArgs*>(
          [this, frames](ICoreWebView2*,
                         ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
            LPWSTR uri = nullptr;
            args->get_Uri(&uri);
            const std::string url = take_text(uri);
            if (!is_internal_document(url, origin_)) {
              std::fprintf(stderr, "tarnwick: blocked a navigation away from the interface to %s\n",
                           url.c_str());
              args->put_Cancel(TRUE);
            } else if (!frames) {
              loaded_ = false;  // host messages wait for the document this navigation brings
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
        [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*) { return page_ready(); },
        [&](auto* handler) { return webview_->add_NavigationCompleted(handler, &token); });
    if (FAILED(hr)) return hr;
    // A crashed or hung page is loaded again (it rebuilds its side of the channel, as after
    // an expired session); without its browser process the web view is gone for good.
    hr = with_handler<ICoreWebView2ProcessFailedEventHandler,
                      IID_ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*,
                      ICoreWebView2ProcessFailedEventArgs*>(
        [this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
          COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
          if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
          if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
            PostMessageW(hwnd_, kBrowserProcessExited, 0, 0);
          } else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED ||
                     kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
            std::fprintf(stderr, "tarnwick: the page's process %s; loading it again\n",
                         kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED
                             ? "ended"
                             : "stopped answering");
            loaded_ = false;
            webview_->Reload();
          }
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
        [this](ICoreWebView2*, ICoreWebView2DOMContentLoadedEventArgs*) { return page_ready(); },
        [&](auto* handler) { return with_dom_events->add_DOMContentLoaded(handler, &token); });
  }

  // What the product turns off: the web view is the launcher, not a browser.
  // Every runtime since 1.0.864 has Settings3 (the browser's keys), so its absence is a
  // failure; the later interfaces only narrow a browser's habits further and are taken when
  // the installed runtime has them.
  HRESULT configure() {
    ComPtr<ICoreWebView2Settings> settings;
    HRESULT hr = webview_->get_Settings(settings.out());
    if (FAILED(hr)) return hr;
    if (FAILED(hr = settings->put_IsWebMessageEnabled(TRUE))) return hr;
    if (FAILED(hr = settings->put_AreDevToolsEnabled(kDeveloperFeatures))) return hr;
    if (FAILED(hr = settings->put_AreDefaultContextMenusEnabled(kDeveloperFeatures))) return hr;
    if (FAILED(hr = settings->put_IsZoomControlEnabled(FALSE))) return hr;
    if (FAILED(hr = settings->put_IsStatusBarEnabled(FALSE))) return hr;
    if (FAILED(hr = settings->put_AreDefaultScriptDialogsEnabled(FALSE))) return hr;
    ComPtr<ICoreWebView2Settings3> keys;
    keys.query(settings.get(), IID_ICoreWebView2Settings3);
    if (!keys) return E_NOINTERFACE;
    if (FAILED(hr = keys->put_AreBrowserAcceleratorKeysEnabled(kDeveloperFeatures))) return hr;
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
    PageMessage message{take_text(text), take_text(source), true};
    if (callbacks_.on_message) callbacks_.on_message(message);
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
    if (SUCCEEDED(hr)) hr = args->put_Response(response.get());
    if (FAILED(hr))
      std::fprintf(stderr, "tarnwick: cannot answer a request of the interface (%s)\n",
                   describe(hr).c_str());
    return S_OK;
  }

  SchemeResponse answer_for(ICoreWebView2WebResourceRequestedEventArgs* args) const {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    LPWSTR uri_text = nullptr;
    if (FAILED(args->get_Request(request.out())) || FAILED(request->get_Uri(&uri_text)))
      return SchemeResponse{500, "text/plain; charset=utf-8", "Internal Server Error", {}};
    // The filter matches this origin only; the path still carries its query, which the
    // server drops.
    const auto path = path_on_origin(take_text(uri_text), origin_);
    if (!path || !callbacks_.serve)
      return SchemeResponse{404, "text/plain; charset=utf-8", "Not found", {}};
    return callbacks_.serve(*path);
  }

  HRESULT page_ready() {
    loaded_ = true;
    flush();
    return S_OK;
  }

  // Host messages wait for the page's document, then run in order.
  void flush() {
    if (!loaded_ || !webview_) return;
    while (!pending_.empty()) {
      webview_->ExecuteScript(pending_.front().c_str(), nullptr);
      pending_.pop_front();
    }
  }

  // Once: after it, the web view's methods fail and its handlers no longer run, so nothing
  // queued behind the window's end reaches it.
  void close_webview() {
    if (controller_) controller_->Close();
    webview_.reset();
    controller_.reset();
  }

  void resize() {
    if (!controller_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    controller_->put_Bounds(client);
  }

  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = win32::bound_object<WebViewWindow>(hwnd, message, lparam);
    if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
    switch (message) {
      case WM_SIZE:
        // A child web view hears nothing of its minimised top window: told here, so the page
        // is hidden (its slower cadences) until the window comes back.
        if (self->controller_) self->controller_->put_IsVisible(wparam != SIZE_MINIMIZED);
        self->resize();
        return 0;
      case WM_MOVE:
      case WM_MOVING:
        // Drop-downs, IME candidates and accessibility bounds follow the window.
        if (self->controller_) self->controller_->NotifyParentWindowPositionChanged();
        return DefWindowProcW(hwnd, message, wparam, lparam);
      case WM_DPICHANGED: {
        // Moved to a screen of another scale: take the size the system suggests for it.
        self->fit_to_scale(HIWORD(wparam));
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, self->width_, self->height_,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = POINT{self->width_, self->height_};
        if (!self->description_.resizable) limits->ptMaxTrackSize = limits->ptMinTrackSize;
        return 0;
      }
      case WM_SETFOCUS:
        if (self->controller_)
          self->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        return 0;
      case WM_CLOSE:
        if (self->description_.closable) {
          self->close_webview();
          DestroyWindow(hwnd);
        }
        return 0;
      case kBrowserProcessExited:
        self->close_webview();
        report_failure({"le processus de la vue web (WebView2) s'est arrêté",
                        "the web view's process (WebView2) has ended"});
        DestroyWindow(hwnd);
        return 0;
      case WM_DESTROY:
        self->hwnd_ = nullptr;
        if (self->callbacks_.on_closed) {
          auto closed = std::move(self->callbacks_.on_closed);
          self->callbacks_.on_closed = nullptr;
          closed();
        }
        return 0;
      default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }

  WindowDescription description_;
  std::string origin_;
  WindowCallbacks callbacks_;
  HWND hwnd_ = nullptr;
  DWORD style_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool loaded_ = false;
  std::deque<std::wstring> pending_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
};

}  // namespace

Result<std::unique_ptr<Window>> create_window(const WindowOptions& options,
                                              WindowCallbacks callbacks) {
  using Made = Result<std::unique_ptr<Window>>;
  const auto fail = [](const Failure& why) {
    // Asked to end meanwhile: the process is ending, nothing to tell the user.
    if (!why.english.empty()) report_failure(why);
    return Made::fail(why.english.empty() ? "asked to end while the web view was being made"
                                          : why.english);
  };
  const CreateEnvironment create = load_loader();
  if (create == nullptr)
    return fail({"WebView2Loader.dll manque à côté du launcher ; réinstallez-le",
                 "WebView2Loader.dll is missing beside the launcher; reinstall it"});
  ComPtr<ICoreWebView2Environment> environment;
  const HRESULT created = create_environment(create, options.app_id, environment);
  if (created == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    // No runtime on this machine: the window says how to get it, and the rest of the
    // launcher (the start-up step, the single-instance lock, the handover) runs behind it.
    return create_runtime_missing_window(options, std::move(callbacks));
  }
  if (created == E_ABORT) return fail(Failure{});
  if (created == RPC_E_CHANGED_MODE)
    return fail(failure("le fil principal n'est pas un appartement monothread (STA)",
                        "the main thread is not a single-threaded apartment", created));
  if (FAILED(created))
    return fail(failure("impossible de démarrer la vue web (WebView2)",
                        "cannot start the web view (WebView2)", created));
  auto window = std::make_unique<WebViewWindow>(options, std::move(callbacks), environment);
  if (auto why = window->open()) return fail(*why);
  return Made::ok(std::move(window));
}

}  // namespace tarnwick::platform

#endif
