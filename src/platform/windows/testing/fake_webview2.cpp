/*
 * Plays the WebView2 runtime's part in a test. The function from entry() leads, through completion
 * handlers, to an Environment, then to a Controller that creates and holds the WebView. These
 * three write their address into the Runtime when built and clear it when destroyed, so a test
 * reaches the live ones without owning a reference. Handlers the window registers pass through
 * hold(); the raise_ methods build an argument object, run the event's handlers on it, read back
 * any decision and release it. The objects refer to the Runtime throughout, so it must outlive
 * them.
 */
#include "fake_webview2.hpp"

#include <cstring>
#include <utility>

#include "platform/win32_text.hpp"

namespace tarnwick::platform::fake {
namespace {

// Text that widen() gives no value for becomes an empty string, so the getters below still have
// something to hand out.
std::wstring wide(const std::string& text) { return win32::widen(text).value_or(L""); }
// Null reads as empty text, so a response made without a reason or headers is recorded with empty
// strings.
std::string narrow(LPCWSTR text) { return text ? win32::narrow_lossy(text) : std::string(); }

// Carries an Answer from CreateWebResourceResponse, which fills it, through put_Response to
// raise_request, which gives it to the test.
class Response final
    : public Com<StubICoreWebView2WebResourceResponse, IID_ICoreWebView2WebResourceResponse> {
 public:
  Response(Runtime& runtime, Answer given) : Com(runtime), answer(std::move(given)) {}
  Answer answer;
};

class Request final
    : public Com<StubICoreWebView2WebResourceRequest, IID_ICoreWebView2WebResourceRequest> {
 public:
  Request(Runtime& runtime, std::string uri) : Com(runtime), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override {
    *out = co_text(wide(uri_));
    return S_OK;
  }

 private:
  std::string uri_;
};

// Holds one reference to its request and one to the response set last, if there is one; both go
// when the arguments are destroyed.
class RequestArgs final : public Com<StubICoreWebView2WebResourceRequestedEventArgs,
                                     IID_ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  RequestArgs(Runtime& runtime, std::string uri)
      : Com(runtime), request_(new Request(runtime, uri)) {}
  ~RequestArgs() override {
    // Gives up the reference that `new` created; a request the window still holds lives on.
    request_->Release();
    if (response_) response_->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** out) override {
    // The caller gets a reference of its own and must release it, apart from the one kept here.
    request_->AddRef();
    *out = request_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    // Only this runtime's own responses can be handed back to it.
    if (response == nullptr) return E_POINTER;
    // The new response gains its reference before the old one loses its own, because both may be
    // the same object. Set twice with only this holder, its count goes 1, 2, 1; in the other order
    // it would reach 0 and be deleted before being stored.
    response->AddRef();
    if (response_) response_->Release();
    response_ = static_cast<Response*>(response);
    return S_OK;
  }
  // Returns a copy, so the result stays valid after raise_request releases these arguments and,
  // with them, perhaps the response.
  std::optional<Answer> answer() const {
    if (!response_) return std::nullopt;
    return response_->answer;
  }

 private:
  Request* request_;
  Response* response_ = nullptr;
};

class MessageArgs final : public Com<StubICoreWebView2WebMessageReceivedEventArgs,
                                     IID_ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  MessageArgs(Runtime& runtime, std::string source, std::optional<std::string> text)
      : Com(runtime), source_(std::move(source)), text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* out) override {
    *out = co_text(wide(source_));
    return S_OK;
  }
  // The documented answer for a message that is not a string.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* out) override {
    // Only a missing text counts as "not a string": an empty string is still a message and returns
    // S_OK.
    if (!text_) {
      *out = nullptr;
      return E_INVALIDARG;
    }
    *out = co_text(wide(*text_));
    return S_OK;
  }

 private:
  std::string source_;
  std::optional<std::string> text_;
};

class NewWindowArgs final : public Com<StubICoreWebView2NewWindowRequestedEventArgs,
                                       IID_ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  NewWindowArgs(Runtime& runtime, std::string uri) : Com(runtime), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override {
    *out = co_text(wide(uri_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL value) override {
    handled = value != FALSE;
    return S_OK;
  }
  // Stays false unless a handler calls put_Handled; with several handlers the last value written
  // is the one raise_new_window returns.
  bool handled = false;

 private:
  std::string uri_;
};

class NavigationArgs final : public Com<StubICoreWebView2NavigationStartingEventArgs,
                                        IID_ICoreWebView2NavigationStartingEventArgs> {
 public:
  NavigationArgs(Runtime& runtime, std::string uri) : Com(runtime), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* out) override {
    *out = co_text(wide(uri_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL value) override {
    cancelled = value != FALSE;
    return S_OK;
  }
  // Same rule as `handled` above: false by default, last write wins, read by
  // raise_navigation_starting once the handlers have run.
  bool cancelled = false;

 private:
  std::string uri_;
};

class CompletedArgs final : public Com<StubICoreWebView2NavigationCompletedEventArgs,
                                       IID_ICoreWebView2NavigationCompletedEventArgs> {
 public:
  using Com::Com;
};

class ContentLoadedArgs final : public Com<StubICoreWebView2DOMContentLoadedEventArgs,
                                           IID_ICoreWebView2DOMContentLoadedEventArgs> {
 public:
  using Com::Com;
};

class FailedArgs final
    : public Com<StubICoreWebView2ProcessFailedEventArgs, IID_ICoreWebView2ProcessFailedEventArgs> {
 public:
  FailedArgs(Runtime& runtime, COREWEBVIEW2_PROCESS_FAILED_KIND kind) : Com(runtime), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* out) override {
    *out = kind_;
    return S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

// The body the window handed over, read back from its stream.
std::string read_all(IStream* stream) {
  std::string out;
  // A response may come without a stream; its body is then empty.
  if (stream == nullptr) return out;
  // Reads from the stream's current position until a read yields nothing. A body of 5000 bytes
  // arrives as 4096, then 904, then 0, which ends the loop. The test on `got` is needed because a
  // stream may report its end with S_FALSE, which SUCCEEDED accepts.
  char chunk[4096];
  ULONG got = 0;
  while (SUCCEEDED(stream->Read(chunk, sizeof chunk, &got)) && got > 0) out.append(chunk, got);
  return out;
}

// Interface ids of a numbered line (ICoreWebView2, ICoreWebView2_2, ...), up to `highest`.
template <std::size_t N>
bool within(REFIID riid, const IID* const (&line)[N], int highest) {
  // Position i stands for version i + 1, so `highest` = 3 accepts line[0] to line[2]. A `highest`
  // above N is capped by the array's length, and zero or less accepts nothing.
  for (std::size_t i = 0; i < N && static_cast<int>(i) < highest; ++i)
    if (riid == *line[i]) return true;
  return false;
}

}  // namespace

// The extra character is the terminator, which c_str() supplies: "abc" takes 4 * 2 = 8 bytes. The
// memory comes from CoTaskMemAlloc, so the receiver must free it with CoTaskMemFree.
LPWSTR co_text(const std::wstring& text) {
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
  std::memcpy(out, text.c_str(), bytes);
  return out;
}

// The runtime ------------------------------------------------------------------------------

Runtime::~Runtime() {
  // A creation planned for Later may never have been completed; its handler is then let go without
  // being invoked.
  if (waiting_environment_) waiting_environment_->Release();
  if (waiting_controller_) waiting_controller_->Release();
}

// Both functions capture this Runtime by address, so the returned entry must not be used after the
// Runtime is gone.
WebView2Runtime Runtime::entry() {
  WebView2Runtime entry;
  entry.create_environment =
      [this](PCWSTR data_folder,
             ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) -> HRESULT {
    // Recorded before the planned failure, so a test can check the folder even when the call
    // fails.
    data_folder_ = data_folder ? data_folder : L"";
    // Here the handler is neither kept nor invoked. The planned result is returned as it is, so a
    // failing call also needs a failing environment_result in the plan.
    if (plan_.environment_call_fails) return plan_.environment_result;
    handler->AddRef();
    waiting_environment_ = handler;
    // With AtOnce the handler runs before this call returns, so the window must already be ready
    // for it.
    if (plan_.environment == Timing::AtOnce) complete_environment();
    return S_OK;
  };
  entry.report_failure = [this](const WindowFailure& why) { failures_.push_back(why); };
  return entry;
}

bool Runtime::complete_environment() {
  // The slot is emptied before Invoke, so a nested or second call finds nothing waiting and
  // returns false, and a handler is completed once at most. A handler that starts another creation
  // finds the slot free.
  auto* handler = std::exchange(waiting_environment_, nullptr);
  if (handler == nullptr) return false;
  if (SUCCEEDED(plan_.environment_result)) {
    auto* made = new Environment(*this);
    ++environments_made_;
    handler->Invoke(S_OK, made);
    // Drops the creator's reference: the environment lives on only if the handler took one of its
    // own.
    made->Release();
  } else {
    handler->Invoke(plan_.environment_result, nullptr);
  }
  handler->Release();
  return true;
}

// Works like complete_environment, with the parent taken from the latest
// CreateCoreWebView2Controller call. If the handler keeps no reference to the controller, the
// Release after Invoke destroys it.
bool Runtime::complete_controller() {
  auto* handler = std::exchange(waiting_controller_, nullptr);
  if (handler == nullptr) return false;
  if (SUCCEEDED(plan_.controller_result)) {
    auto* made = new Controller(*this, pending_parent_);
    handler->Invoke(S_OK, made);
    made->Release();
  } else {
    handler->Invoke(plan_.controller_result, nullptr);
  }
  handler->Release();
  return true;
}

// Environment ------------------------------------------------------------------------------

Environment::Environment(Runtime& runtime) : Com(runtime) { runtime_.environment_ = this; }
Environment::~Environment() {
  // A newer environment may have taken the slot meanwhile; an older one that dies late must not
  // clear it. The controller and web view destructors compare for the same reason.
  if (runtime_.environment_ == this) runtime_.environment_ = nullptr;
}

HRESULT Environment::CreateCoreWebView2Controller(
    HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  // A handle that is no window is refused in the return value, and the handler is never called.
  if (!IsWindow(parent)) return E_INVALIDARG;
  handler->AddRef();
  // A second request replaces one still waiting, whose handler is released without an Invoke. The
  // AddRef comes first so that passing the same handler again cannot destroy it.
  if (runtime_.waiting_controller_) runtime_.waiting_controller_->Release();
  runtime_.waiting_controller_ = handler;
  runtime_.pending_parent_ = parent;
  // A planned controller failure reaches the window through the handler; this call still returns
  // S_OK.
  if (runtime_.plan_.controller == Timing::AtOnce) runtime_.complete_controller();
  return S_OK;
}

// Reads the whole stream during the call, so the stored body no longer depends on it. The new
// response's first reference belongs to the caller.
HRESULT Environment::CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason,
                                               LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** out) {
  // Counts down on each refused call: after fail_responses(2) two calls return E_OUTOFMEMORY and
  // the third succeeds.
  if (runtime_.plan_.failing_responses > 0) {
    --runtime_.plan_.failing_responses;
    *out = nullptr;
    return E_OUTOFMEMORY;
  }
  *out = new Response(runtime_, Answer{status, narrow(reason), narrow(headers), read_all(content)});
  return S_OK;
}

// Controller -------------------------------------------------------------------------------

Controller::Controller(Runtime& runtime, HWND parent_window)
    : Com(runtime), parent(parent_window), webview_(new WebView(runtime)) {
  // The web view built above has already entered itself in the runtime, so both are reachable
  // before the completion handler runs.
  runtime_.controller_ = this;
}

Controller::~Controller() {
  webview_->Release();
  if (runtime_.controller_ == this) runtime_.controller_ = nullptr;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** out) {
  if (closed) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  webview_->AddRef();
  *out = webview_;
  return S_OK;
}
HRESULT Controller::put_Bounds(RECT value) {
  // Values are appended rather than overwritten, so a test can check the order and number of
  // calls.
  bounds.push_back(value);
  return S_OK;
}
HRESULT Controller::put_IsVisible(BOOL value) {
  visibility.push_back(value != FALSE);
  return S_OK;
}
HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) {
  ++focus_moves;
  return S_OK;
}
HRESULT Controller::NotifyParentWindowPositionChanged() {
  ++position_notices;
  return S_OK;
}
HRESULT Controller::put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) {
  background = value;
  return S_OK;
}
// As documented: Close releases the web view's event handlers, and later calls fail.
HRESULT Controller::Close() {
  // A repeated Close changes nothing, so parent_alive_at_close keeps what the first call saw.
  if (closed) return S_OK;
  // Set before the handlers go: a handler destroyed by its release that tries to register another
  // is refused by hold() instead of changing the map during the loop.
  closed = true;
  // Asked at this moment, it tells a test whether the window closed the controller before
  // destroying its own HWND.
  parent_alive_at_close = IsWindow(parent) != FALSE;
  webview_->release_handlers();
  return S_OK;
}

// Web view ---------------------------------------------------------------------------------

WebView::WebView(Runtime& runtime) : Com(runtime), settings_(new Settings(runtime)) {
  runtime_.webview_ = this;
}

WebView::~WebView() {
  // Covers a web view dropped without Close; after Close the map is already empty and this does
  // nothing.
  release_handlers();
  settings_->Release();
  if (runtime_.webview_ == this) runtime_.webview_ = nullptr;
}

bool WebView::answers(REFIID riid) const {
  // Must stay in version order without gaps, since within() takes the position for the version.
  // With webview_version 2, the base and ICoreWebView2_2 are answered and QueryInterface refuses
  // ICoreWebView2_3 with E_NOINTERFACE.
  static const IID* const line[] = {
      &IID_ICoreWebView2,    &IID_ICoreWebView2_2,  &IID_ICoreWebView2_3,  &IID_ICoreWebView2_4,
      &IID_ICoreWebView2_5,  &IID_ICoreWebView2_6,  &IID_ICoreWebView2_7,  &IID_ICoreWebView2_8,
      &IID_ICoreWebView2_9,  &IID_ICoreWebView2_10, &IID_ICoreWebView2_11, &IID_ICoreWebView2_12,
      &IID_ICoreWebView2_13, &IID_ICoreWebView2_14, &IID_ICoreWebView2_15, &IID_ICoreWebView2_16,
      &IID_ICoreWebView2_17, &IID_ICoreWebView2_18, &IID_ICoreWebView2_19};
  return within(riid, line, runtime_.plan().webview_version);
}

bool Settings::answers(REFIID riid) const {
  // The same ordering rule applies, but the limit is settings_version, so a plan can age the
  // settings separately from the web view.
  static const IID* const line[] = {
      &IID_ICoreWebView2Settings,  &IID_ICoreWebView2Settings2, &IID_ICoreWebView2Settings3,
      &IID_ICoreWebView2Settings4, &IID_ICoreWebView2Settings5, &IID_ICoreWebView2Settings6,
      &IID_ICoreWebView2Settings7, &IID_ICoreWebView2Settings8, &IID_ICoreWebView2Settings9};
  return within(riid, line, runtime_.plan().settings_version);
}

int WebView::handlers_for(Event event) const { return static_cast<int>(handlers_.count(event)); }

// The one way into handlers_. It takes a reference for the fake, counts it in the ledger and hands
// out tokens rising from 1; the map does not store the token. Several handlers may share an event.
HRESULT WebView::hold(Event event, IUnknown* handler, EventRegistrationToken* token) {
  if (handler == nullptr || token == nullptr) return E_POINTER;
  // The web view can exist without a controller, hence the null test first.
  if (runtime_.controller_ && runtime_.controller_->closed)
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  handler->AddRef();
  handlers_.emplace(event, handler);
  ++runtime_.ledger_.handlers;
  token->value = next_token_++;
  return S_OK;
}

void WebView::release_handlers() {
  for (auto& [event, handler] : handlers_) {
    // Release returns the references that remain. A handler at count 2 returns 1, so someone else
    // still holds it and it is counted as leaked; at count 1 it returns 0 and is gone.
    if (handler->Release() != 0) ++runtime_.ledger_.handlers_leaked;
    --runtime_.ledger_.handlers;
  }
  handlers_.clear();
}

template <class Handler, class Args>
void WebView::raise(Event event, Args* args) {
  // A copy: a handler may close the web view, which lets every handler go.
  std::vector<IUnknown*> now;
  // Handlers with the same key come out in the order they were registered.
  for (auto [it, end] = handlers_.equal_range(event); it != end; ++it) {
    // This extra reference keeps a handler alive until its turn, even if an earlier one closed the
    // web view and the map was cleared.
    it->second->AddRef();
    now.push_back(it->second);
  }
  for (IUnknown* handler : now) {
    // The map holds plain IUnknown pointers, so this cast is right only while each add_ method
    // files its handler under the event that is raised with the same handler type.
    static_cast<Handler*>(handler)->Invoke(this, args);
    handler->Release();
  }
}

bool WebView::raise_navigation_starting(const std::string& url, bool frame) {
  auto* args = new NavigationArgs(runtime_, url);
  raise<ICoreWebView2NavigationStartingEventHandler>(
      frame ? Event::FrameNavigationStarting : Event::NavigationStarting, args);
  // Read before Release, which may delete the arguments.
  const bool cancelled = args->cancelled;
  args->Release();
  return cancelled;
}

bool WebView::raise_new_window(const std::string& url) {
  auto* args = new NewWindowArgs(runtime_, url);
  raise<ICoreWebView2NewWindowRequestedEventHandler>(Event::NewWindowRequested, args);
  const bool handled = args->handled;
  args->Release();
  return handled;
}

// Raises the message whatever the settings record says about web messages; `source` is passed on
// as the test gives it.
void WebView::raise_message(const std::string& source, const std::optional<std::string>& text) {
  auto* args = new MessageArgs(runtime_, source, text);
  raise<ICoreWebView2WebMessageReceivedEventHandler>(Event::WebMessageReceived, args);
  args->Release();
}

// The url is not matched against `filters`, so a test can raise a request the window never asked
// to see. With no handler, or none that sets a response, the result is empty.
std::optional<Answer> WebView::raise_request(const std::string& url) {
  auto* args = new RequestArgs(runtime_, url);
  raise<ICoreWebView2WebResourceRequestedEventHandler>(Event::WebResourceRequested, args);
  auto answer = args->answer();
  args->Release();
  return answer;
}

void WebView::raise_navigation_completed() {
  auto* args = new CompletedArgs(runtime_);
  raise<ICoreWebView2NavigationCompletedEventHandler>(Event::NavigationCompleted, args);
  args->Release();
}

void WebView::raise_dom_content_loaded() {
  auto* args = new ContentLoadedArgs(runtime_);
  raise<ICoreWebView2DOMContentLoadedEventHandler>(Event::DOMContentLoaded, args);
  args->Release();
}

void WebView::raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  auto* args = new FailedArgs(runtime_, kind);
  raise<ICoreWebView2ProcessFailedEventHandler>(Event::ProcessFailed, args);
  args->Release();
}

HRESULT WebView::get_Settings(ICoreWebView2Settings** out) {
  settings_->AddRef();
  *out = settings_;
  return S_OK;
}
HRESULT WebView::Navigate(LPCWSTR uri) {
  // Only records the address: no navigation event follows until the test raises it. Null is stored
  // as an empty string.
  navigations.emplace_back(uri ? uri : L"");
  return S_OK;
}
HRESULT WebView::ExecuteScript(LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler*) {
  // Checked before recording, so a script refused after Close does not appear in `scripts`. The
  // completion handler is not invoked in either case.
  if (runtime_.controller_ && runtime_.controller_->closed)
    return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  scripts.push_back(narrow(script));
  return S_OK;
}
HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*) {
  // The count shows the order against Navigate: 0 means the script was added before the first
  // navigation, 1 after one had been asked for.
  document_scripts.emplace_back(narrow(script), navigations.size());
  return S_OK;
}
HRESULT WebView::Reload() {
  ++reloads;
  return S_OK;
}
HRESULT WebView::AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) {
  // Keeps the pattern alone; the resource context is ignored.
  filters.emplace_back(uri ? uri : L"");
  return S_OK;
}
HRESULT WebView::put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL level) {
  memory_target = level;
  return S_OK;
}
HRESULT WebView::add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* h,
                                          EventRegistrationToken* t) {
  return hold(Event::WebResourceRequested, h, t);
}
HRESULT WebView::add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                        EventRegistrationToken* t) {
  return hold(Event::WebMessageReceived, h, t);
}
HRESULT WebView::add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                        EventRegistrationToken* t) {
  return hold(Event::NewWindowRequested, h, t);
}
HRESULT WebView::add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                        EventRegistrationToken* t) {
  return hold(Event::NavigationStarting, h, t);
}
HRESULT WebView::add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                             EventRegistrationToken* t) {
  // Shares its handler type with NavigationStarting; only the event key keeps main and frame
  // navigations apart.
  return hold(Event::FrameNavigationStarting, h, t);
}
HRESULT WebView::add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                         EventRegistrationToken* t) {
  return hold(Event::NavigationCompleted, h, t);
}
HRESULT WebView::add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                   EventRegistrationToken* t) {
  return hold(Event::ProcessFailed, h, t);
}
HRESULT WebView::add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* h,
                                      EventRegistrationToken* t) {
  return hold(Event::DOMContentLoaded, h, t);
}

}  // namespace tarnwick::platform::fake
