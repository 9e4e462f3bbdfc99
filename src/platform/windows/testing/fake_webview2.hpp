#pragma once
// A WebView2 runtime for tests, since none runs under wine: the environment, the controller,
// the web view, the settings chain, the request and response objects and the event arguments
// that the window uses, each a COM object that counts itself alive. Every method the window
// does not call returns E_NOTIMPL (the generated Stub* bases). The fake records what the
// window asks for and lets a test raise any event at any moment.
//
// It answers as the WebView2 documentation says the runtime does, the same reading as the
// window's: it shows that the window does what that reading asks, not that the reading is right.

#include <windows.h>
#include <WebView2.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/wv2_window.hpp"
#include "webview2_stubs.hpp"

namespace tarnwick::platform::fake {

// What is alive of the fake, and what it still holds of the window's.
struct Ledger {
  int objects = 0;          // fake COM objects not yet released
  int handlers = 0;         // the window's handlers the fake holds
  int handlers_leaked = 0;  // handlers someone else still held when the fake let them go
};

enum class Timing {
  AtOnce,  // the completion handler runs inside the call that asks
  Later,   // it runs when the test says so
};

// How the runtime answers a window's creation.
struct Plan {
  Timing environment = Timing::AtOnce;
  HRESULT environment_result = S_OK;
  bool environment_call_fails = false;  // the entry point itself returns the result
  Timing controller = Timing::AtOnce;
  HRESULT controller_result = S_OK;
  int webview_version = 19;   // highest ICoreWebView2_N the web view answers (1: the base)
  int settings_version = 9;   // highest ICoreWebView2SettingsN the settings answer
  int failing_responses = 0;  // CreateWebResourceResponse calls that fail first
};

// What the window set on the web view's settings.
struct SettingsRecord {
  std::optional<bool> web_messages, dev_tools, context_menus, zoom_control, status_bar,
      script_dialogs, accelerator_keys, general_autofill, password_autosave, pinch_zoom,
      swipe_navigation, non_client_regions;
};

// An answer the window gave to a request of the internal origin.
struct Answer {
  int status = 0;
  std::string reason;
  std::string headers;
  std::string body;
};

class Runtime;
class WebView;

class Controller;
class Environment;

class Runtime {
 public:
  explicit Runtime(Plan plan = {}) : plan_(plan) {}
  ~Runtime();

  // The window's entry points, on this runtime; failures reported go to `failures()`.
  WebView2Runtime entry();

  // Completes a creation planned for Later; false when none waits.
  bool complete_environment();
  bool complete_controller();

  WebView* webview() const { return webview_; }
  Controller* controller() const { return controller_; }

  const Ledger& ledger() const { return ledger_; }
  const Plan& plan() const { return plan_; }
  // The next `count` responses the window asks for cannot be made.
  void fail_responses(int count) { plan_.failing_responses = count; }
  const std::vector<WindowFailure>& failures() const { return failures_; }
  const std::wstring& data_folder() const { return data_folder_; }
  int environments_made() const { return environments_made_; }

 private:
  friend class Environment;
  friend class Controller;
  friend class WebView;
  friend class Settings;
  template <class, const IID&...>
  friend class Com;

  Plan plan_;
  Ledger ledger_;
  std::vector<WindowFailure> failures_;
  std::wstring data_folder_;
  int environments_made_ = 0;
  ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* waiting_environment_ = nullptr;
  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* waiting_controller_ = nullptr;
  HWND pending_parent_ = nullptr;
  Environment* environment_ = nullptr;
  Controller* controller_ = nullptr;
  WebView* webview_ = nullptr;
};

// Reference counting and interface lookup for a fake object whose most derived interface is
// `Top`; `Ids` are the interfaces it answers (all on Top's single line of inheritance).
template <class Top, const IID&... Ids>
class Com : public Top {
 public:
  explicit Com(Runtime& runtime) : runtime_(runtime) { ++runtime_.ledger_.objects; }
  virtual ~Com() { --runtime_.ledger_.objects; }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || answers(riid)) {
      *out = static_cast<Top*>(this);
      this->AddRef();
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

 protected:
  // The interfaces among Ids this object answers; all of them unless narrowed (an older runtime).
  virtual bool answers(REFIID riid) const { return ((riid == Ids) || ...); }
  Runtime& runtime_;

 private:
  ULONG refs_ = 1;
};

// A text for the window, allocated as the runtime allocates it (the window frees it).
LPWSTR co_text(const std::wstring& text);

class Settings final
    : public Com<StubICoreWebView2Settings9, IID_ICoreWebView2Settings, IID_ICoreWebView2Settings2,
                 IID_ICoreWebView2Settings3, IID_ICoreWebView2Settings4, IID_ICoreWebView2Settings5,
                 IID_ICoreWebView2Settings6, IID_ICoreWebView2Settings7, IID_ICoreWebView2Settings8,
                 IID_ICoreWebView2Settings9> {
 public:
  using Com::Com;
  SettingsRecord record;

  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL v) override {
    return set(record.web_messages, v);
  }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL v) override {
    return set(record.dev_tools, v);
  }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL v) override {
    return set(record.context_menus, v);
  }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL v) override {
    return set(record.zoom_control, v);
  }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL v) override {
    return set(record.status_bar, v);
  }
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL v) override {
    return set(record.script_dialogs, v);
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL v) override {
    return set(record.accelerator_keys, v);
  }
  HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL v) override {
    return set(record.general_autofill, v);
  }
  HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL v) override {
    return set(record.password_autosave, v);
  }
  HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL v) override {
    return set(record.pinch_zoom, v);
  }
  HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL v) override {
    return set(record.swipe_navigation, v);
  }
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL v) override {
    return set(record.non_client_regions, v);
  }

 protected:
  bool answers(REFIID riid) const override;

 private:
  static HRESULT set(std::optional<bool>& field, BOOL value) {
    field = value != FALSE;
    return S_OK;
  }
};

// The events a web view raises, as the window registered them.
enum class Event {
  WebResourceRequested,
  WebMessageReceived,
  NewWindowRequested,
  NavigationStarting,
  FrameNavigationStarting,
  NavigationCompleted,
  ProcessFailed,
  DOMContentLoaded,
};

class WebView final
    : public Com<StubICoreWebView2_19, IID_ICoreWebView2, IID_ICoreWebView2_2, IID_ICoreWebView2_3,
                 IID_ICoreWebView2_4, IID_ICoreWebView2_5, IID_ICoreWebView2_6, IID_ICoreWebView2_7,
                 IID_ICoreWebView2_8, IID_ICoreWebView2_9, IID_ICoreWebView2_10,
                 IID_ICoreWebView2_11, IID_ICoreWebView2_12, IID_ICoreWebView2_13,
                 IID_ICoreWebView2_14, IID_ICoreWebView2_15, IID_ICoreWebView2_16,
                 IID_ICoreWebView2_17, IID_ICoreWebView2_18, IID_ICoreWebView2_19> {
 public:
  explicit WebView(Runtime& runtime);
  ~WebView() override;

  // What the window asked.
  std::vector<std::wstring> navigations;
  std::vector<std::wstring> filters;
  std::vector<std::string> scripts;
  // Scripts every new document runs first, each with the number of navigations asked before it.
  std::vector<std::pair<std::string, std::size_t>> document_scripts;
  int reloads = 0;
  std::optional<COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL> memory_target;
  Settings* settings() const { return settings_; }
  int handlers_for(Event event) const;
  int handler_count() const { return static_cast<int>(handlers_.size()); }

  // Events, raised as the runtime would; each returns what the window answered.
  bool raise_navigation_starting(const std::string& url, bool frame = false);  // cancelled?
  bool raise_new_window(const std::string& url);                               // handled?
  void raise_message(const std::string& source, const std::optional<std::string>& text);
  std::optional<Answer> raise_request(const std::string& url);  // nothing: left unanswered
  void raise_navigation_completed();
  void raise_dom_content_loaded();
  void raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);

  // Controller::Close: every handler let go.
  void release_handlers();

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** out) override;
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR script,
                                          ICoreWebView2ExecuteScriptCompletedHandler*) override;
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR script, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*) override;
  HRESULT STDMETHODCALLTYPE Reload() override;
  HRESULT STDMETHODCALLTYPE
  AddWebResourceRequestedFilter(LPCWSTR uri, COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override;
  HRESULT STDMETHODCALLTYPE
  put_MemoryUsageTargetLevel(COREWEBVIEW2_MEMORY_USAGE_TARGET_LEVEL level) override;
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(
      ICoreWebView2WebResourceRequestedEventHandler* h, EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* h,
                                                   EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* h,
                                                   EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* h,
                                                   EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(
      ICoreWebView2NavigationStartingEventHandler* h, EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler* h,
                                                    EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* h,
                                              EventRegistrationToken* t) override;
  HRESULT STDMETHODCALLTYPE add_DOMContentLoaded(ICoreWebView2DOMContentLoadedEventHandler* h,
                                                 EventRegistrationToken* t) override;

 protected:
  bool answers(REFIID riid) const override;

 private:
  HRESULT hold(Event event, IUnknown* handler, EventRegistrationToken* token);
  template <class Handler, class Args>
  void raise(Event event, Args* args);

  Settings* settings_;
  std::multimap<Event, IUnknown*> handlers_;
  std::int64_t next_token_ = 1;
};

class Controller final : public Com<StubICoreWebView2Controller2, IID_ICoreWebView2Controller,
                                    IID_ICoreWebView2Controller2> {
 public:
  Controller(Runtime& runtime, HWND parent);
  ~Controller() override;

  HWND parent;
  std::vector<RECT> bounds;
  std::vector<bool> visibility;
  std::optional<COREWEBVIEW2_COLOR> background;
  int focus_moves = 0;
  int position_notices = 0;
  bool closed = false;
  bool parent_alive_at_close = false;

  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** out) override;
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT value) override;
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL value) override;
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) override;
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override;
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE put_DefaultBackgroundColor(COREWEBVIEW2_COLOR value) override;

 private:
  WebView* webview_;
};

class Environment final : public Com<StubICoreWebView2Environment, IID_ICoreWebView2Environment> {
 public:
  explicit Environment(Runtime& runtime);
  ~Environment() override;

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parent, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE
  CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                            ICoreWebView2WebResourceResponse** out) override;
};

}  // namespace tarnwick::platform::fake
