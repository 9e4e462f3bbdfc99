// The launcher's window on Windows: a frameless Win32 window holding a WebView2 web view.
// Compiled when the WebView2 SDK's header is on the include path; written against the
// SDK's COM interfaces only. The loader DLL is found at run time (WebView2Loader.dll
// beside the executable), so the build links nothing of the SDK.
//
// The packed interface is served on https://<scheme>.localhost through the web view's
// resource filter; the page posts texts with window.chrome.webview.postMessage and hears
// the host through window.__tarnwickReceive.
#if __has_include(<WebView2.h>)

#include <windows.h>
#include <shlwapi.h>
#include <WebView2.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <functional>
#include <type_traits>

#include "platform/environment.hpp"
#include "platform/window.hpp"
#include "platform/windows/win32_text.hpp"

namespace tarnwick::platform {
namespace {

// A COM callback object around a function: the SDK's handlers are all one Invoke.
template <class Interface, class... Args>
class Callback final : public Interface {
 public:
  explicit Callback(std::function<HRESULT(Args...)> body) : body_(std::move(body)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == __uuidof(IUnknown) || riid == __uuidof(Interface)) {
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

// The body's type is not deduced: the handler's interface and arguments are spelled out.
template <class Interface, class... Args>
Interface* callback(std::type_identity_t<std::function<HRESULT(Args...)>> body) {
  return new Callback<Interface, Args...>(std::move(body));
}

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

using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);

class WebViewWindow final : public Window {
 public:
  WebViewWindow(const WindowOptions& options, WindowCallbacks callbacks)
      : description_(options.description),
        origin_("https://" + options.internal_scheme + ".localhost"),
        callbacks_(std::move(callbacks)) {}

  ~WebViewWindow() override {
    if (controller_) controller_->Close();
    if (hwnd_ != nullptr) {
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      DestroyWindow(hwnd_);
    }
  }

  // Creates the window and, pumping messages until the web view answers, its web view.
  bool create(const WindowOptions& options, std::string* error) {
    if (!create_frame(error)) return false;
    HMODULE loader = LoadLibraryW(L"WebView2Loader.dll");
    auto create_environment =
        loader ? reinterpret_cast<CreateEnvironment>(GetProcAddress(loader, "CreateCoreWebView2EnvironmentWithOptions"))
               : nullptr;
    if (create_environment == nullptr) {
      *error = "WebView2Loader.dll is missing beside the launcher";
      return false;
    }
    // The web view's own storage (the interface's preferences) in the user's local folder.
    const auto local = system_environment().get("LOCALAPPDATA");
    const std::wstring data_folder = local ? wide(*local + "\\" + options.app_id + "\\WebView2") : std::wstring();

    bool finished = false;
    HRESULT outcome = E_FAIL;
    const HRESULT started = create_environment(
        nullptr, data_folder.empty() ? nullptr : data_folder.c_str(), nullptr,
        callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>(
            [this, &finished, &outcome](HRESULT result, ICoreWebView2Environment* environment) -> HRESULT {
              if (FAILED(result) || environment == nullptr) {
                outcome = FAILED(result) ? result : E_FAIL;
                finished = true;
                return S_OK;
              }
              environment_.copy(environment);
              const HRESULT asked = environment->CreateCoreWebView2Controller(
                  hwnd_, callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                                  ICoreWebView2Controller*>(
                             [this, &finished, &outcome](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
                               outcome = FAILED(result) ? result : (controller ? attach(controller) : E_FAIL);
                               finished = true;
                               return S_OK;
                             }));
              if (FAILED(asked)) {
                outcome = asked;
                finished = true;
              }
              return S_OK;
            }));
    if (FAILED(started)) {
      *error = started == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                   ? "the WebView2 runtime is not installed"
                   : "cannot start the web view: " + win32::describe_error(static_cast<DWORD>(started));
      return false;
    }
    MSG message;
    while (!finished && GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (!finished) PostQuitMessage(0);  // the loop was asked to end meanwhile: pass it on
    if (!finished || FAILED(outcome)) {
      *error = "cannot create the web view: " + win32::describe_error(static_cast<DWORD>(outcome));
      return false;
    }
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    webview_->Navigate(wide(description_.entry_url).c_str());
    return true;
  }

  std::string label() const override { return description_.label; }
  void minimize() override { ShowWindow(hwnd_, SW_MINIMIZE); }
  void close() override { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
  void start_dragging() override {
    ReleaseCapture();
    SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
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
    pending_.push_back(wide("window.__tarnwickReceive(" + json_text + ");"));
    flush();
  }
  void* native_handle() const override { return hwnd_; }

 private:
  bool create_frame(std::string* error) {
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
    DWORD style = description_.decorations ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU : WS_POPUP | WS_SYSMENU;
    if (description_.minimizable) style |= WS_MINIMIZEBOX;
    if (description_.maximizable) style |= WS_MAXIMIZEBOX;
    if (description_.resizable) style |= WS_THICKFRAME;

    const UINT dpi = GetDpiForSystem();
    RECT frame{0, 0, MulDiv(description_.width, dpi, 96), MulDiv(description_.height, dpi, 96)};
    AdjustWindowRectExForDpi(&frame, style, FALSE, 0, dpi);
    width_ = frame.right - frame.left;
    height_ = frame.bottom - frame.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int x = description_.centred ? work.left + ((work.right - work.left) - width_) / 2 : CW_USEDEFAULT;
    const int y = description_.centred ? work.top + ((work.bottom - work.top) - height_) / 2 : CW_USEDEFAULT;

    hwnd_ = CreateWindowExW(WS_EX_APPWINDOW, cls.lpszClassName, wide(description_.title).c_str(), style, x, y, width_,
                            height_, nullptr, nullptr, instance, this);
    if (hwnd_ == nullptr) {
      *error = "cannot create the window: " + win32::describe_error(GetLastError());
      return false;
    }
    return true;
  }

  HRESULT attach(ICoreWebView2Controller* controller) {
    controller_.copy(controller);
    HRESULT hr = controller->get_CoreWebView2(webview_.out());
    if (FAILED(hr)) return hr;
    ComPtr<ICoreWebView2Controller2> with_colour;
    if (SUCCEEDED(controller->QueryInterface(__uuidof(ICoreWebView2Controller2), reinterpret_cast<void**>(with_colour.out())))) {
      const COLORREF c = parse_colour(description_.background);
      with_colour->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{255, GetRValue(c), GetGValue(c), GetBValue(c)});
    }
    resize();

    const std::wstring filter = wide(origin_ + "/*");
    webview_->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    EventRegistrationToken token;
    webview_->add_WebResourceRequested(
        callback<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) { return serve(args); }),
        &token);
    webview_->add_WebMessageReceived(
        callback<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
              LPWSTR source = nullptr;
              LPWSTR text = nullptr;
              args->get_Source(&source);
              // Only texts are messages of the channel; anything else is not ours.
              if (FAILED(args->TryGetWebMessageAsString(&text))) {
                CoTaskMemFree(source);
                return S_OK;
              }
              // This event carries the top-level document's messages only; frames have
              // their own, which nothing here listens to.
              PageMessage message{take_text(text), take_text(source), true};
              if (callbacks_.on_message) callbacks_.on_message(message);
              return S_OK;
            }),
        &token);
    webview_->add_NewWindowRequested(
        callback<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
              LPWSTR uri = nullptr;
              args->get_Uri(&uri);
              args->put_Handled(TRUE);  // never a second window
              if (callbacks_.on_new_window) callbacks_.on_new_window(take_text(uri));
              return S_OK;
            }),
        &token);
    webview_->add_NavigationStarting(
        callback<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
              LPWSTR uri = nullptr;
              args->get_Uri(&uri);
              // The window never leaves the packed interface.
              if (!take_text(uri).starts_with(origin_ + "/")) {
                args->put_Cancel(TRUE);
                return S_OK;
              }
              // Host messages wait for the document this navigation brings.
              args->get_NavigationId(&loading_);
              committed_ = false;
              return S_OK;
            }),
        &token);
    webview_->add_NavigationCompleted(
        callback<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>(
            [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
              UINT64 id = 0;
              args->get_NavigationId(&id);
              if (id != loading_) return S_OK;  // a refused navigation: the page stays
              BOOL success = FALSE;
              args->get_IsSuccess(&success);
              committed_ = success == TRUE;
              flush();
              return S_OK;
            }),
        &token);
    return S_OK;
  }

  HRESULT serve(ICoreWebView2WebResourceRequestedEventArgs* args) {
    ComPtr<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(request.out()))) return S_OK;
    LPWSTR uri_text = nullptr;
    request->get_Uri(&uri_text);
    std::string path = take_text(uri_text);
    if (!path.starts_with(origin_ + "/")) return S_OK;
    path.erase(0, origin_.size() + 1);
    path = path.substr(0, path.find_first_of("?#"));

    const SchemeResponse answer = callbacks_.serve ? callbacks_.serve(path) : SchemeResponse{404, "text/plain", "", {}};
    std::string headers = "Content-Type: " + answer.mime_type;
    for (const auto& [name, value] : answer.headers) headers += "\r\n" + name + ": " + value;
    ComPtr<IStream> body;
    body.reset(SHCreateMemStream(reinterpret_cast<const BYTE*>(answer.body.data()), static_cast<UINT>(answer.body.size())));
    ComPtr<ICoreWebView2WebResourceResponse> response;
    const std::wstring reason = answer.status == 200 ? L"OK" : L"Not Found";
    if (SUCCEEDED(environment_->CreateWebResourceResponse(body.get(), answer.status, reason.c_str(),
                                                          wide(headers).c_str(), response.out())))
      args->put_Response(response.get());
    return S_OK;
  }

  // Host messages wait until the page has loaded, then run in order.
  void flush() {
    if (!committed_ || !webview_) return;
    while (!pending_.empty()) {
      webview_->ExecuteScript(pending_.front().c_str(), nullptr);
      pending_.pop_front();
    }
  }

  void resize() {
    if (!controller_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    controller_->put_Bounds(client);
  }

  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
      auto* created = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created->lpCreateParams));
    }
    auto* self = reinterpret_cast<WebViewWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
    switch (message) {
      case WM_SIZE:
        self->resize();
        return 0;
      case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
        limits->ptMinTrackSize = POINT{self->width_, self->height_};
        if (!self->description_.resizable) limits->ptMaxTrackSize = limits->ptMinTrackSize;
        return 0;
      }
      case WM_SETFOCUS:
        if (self->controller_) self->controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
        return 0;
      case WM_CLOSE:
        if (self->description_.closable) DestroyWindow(hwnd);
        return 0;
      case WM_DESTROY: {
        self->hwnd_ = nullptr;
        if (!self->closed_) {
          self->closed_ = true;
          if (self->callbacks_.on_closed) self->callbacks_.on_closed();
        }
        return 0;
      }
      default:
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
  }

  WindowDescription description_;
  std::string origin_;
  WindowCallbacks callbacks_;
  HWND hwnd_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool closed_ = false;
  bool committed_ = false;
  UINT64 loading_ = 0;
  std::deque<std::wstring> pending_;
  ComPtr<ICoreWebView2Environment> environment_;
  ComPtr<ICoreWebView2Controller> controller_;
  ComPtr<ICoreWebView2> webview_;
};

}  // namespace

std::unique_ptr<Window> create_window(const WindowOptions& options, WindowCallbacks callbacks, std::string* error) {
  auto window = std::make_unique<WebViewWindow>(options, std::move(callbacks));
  std::string why;
  if (!window->create(options, &why)) {
    if (error != nullptr) *error = why;
    return nullptr;
  }
  return window;
}

}  // namespace tarnwick::platform

#endif
