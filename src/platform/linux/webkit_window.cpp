// The window on GTK 3 with a WebKitGTK 4.1 web view. Only moves bytes: what the window decides
// (navigations, links, host messages, a crashed page, closing) is platform/window_core's, and
// what the page may ask is the bridge's (its dispatcher and permission set).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <deque>

#include <nlohmann/json.hpp>

#include "platform/channel_wire.hpp"
#include "platform/origin.hpp"
#include "platform/linux/g_object_ptr.hpp"
#include "platform/gl_probe.hpp"
#include "platform/page_delivery.hpp"
#include "platform/rendering_memory.hpp"
#include "platform/user_folders.hpp"
#include "platform/window.hpp"
#include "platform/window_core.hpp"

namespace tarnwick::platform {

namespace {

// The channel's handler lives in a script world of its own, where only the script below
// runs, once in every frame. Pages hand it their text with a DOM event; it posts the text
// with what it knows first hand about the frame it runs in (its address, whether it is the
// main frame), which no page script can forge or leave out. Its names are the contract's.
constexpr const char* kChannelScript = R"js(((HANDLER, HELLO, HERE, REQUEST) => {
  const channel = window.webkit.messageHandlers[HANDLER];
  window.addEventListener(HELLO, () => window.dispatchEvent(new Event(HERE)));
  window.addEventListener(REQUEST, (event) => {
    if (typeof event.detail !== "string") return;
    channel.postMessage(JSON.stringify({ text: event.detail, url: String(window.location.href), main: window === window.top }));
  });
}))js";

std::string channel_script() {
  const auto quoted = [](const char* name) { return std::string("\"") + name + "\""; };
  return std::string(kChannelScript) + "(" + quoted(wire::kMessageHandler) + ", " +
         quoted(wire::kHelloEvent) + ", " + quoted(wire::kHereEvent) + ", " +
         quoted(wire::kRequestEvent) + ");";
}

// The web process gives back its caches (decoded images, JIT code, a full collection) once it
// holds more than a third of this limit, and more eagerly past half. Never killed for its size.
// Each check reads and parses the web process's whole /proc/self/smaps, which was most of what an
// idle launcher cost at WebKit's 30 s: every 2 minutes the screens still give back what they held.
WebKitMemoryPressureSettings* web_process_memory_settings() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, 600);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, 0.33);
  webkit_memory_pressure_settings_set_strict_threshold(settings, 0.5);
  webkit_memory_pressure_settings_set_kill_threshold(settings, 0);
  webkit_memory_pressure_settings_set_poll_interval(settings, 120);
  return settings;
}

class WebKitWindow final : public Window, private PageView {
 public:
  WebKitWindow(const WindowOptions& options, WindowCallbacks callbacks)
      : core_(options, std::move(callbacks)) {
    core_.attach(this);
  }

  ~WebKitWindow() override {
    if (hang_timer_ != 0) g_source_remove(hang_timer_);
    if (stopped_) {
      g_signal_handlers_disconnect_by_data(stopped_, this);
      gtk_widget_destroy(GTK_WIDGET(stopped_));
    }
    if (window_) {
      g_signal_handlers_disconnect_by_data(window_, this);
      gtk_widget_destroy(GTK_WIDGET(window_));
    }
    if (context_) g_signal_handlers_disconnect_by_data(context_.get(), this);
  }

  Status build();

  std::string label() const override { return core_.description().label; }
  void minimize() override {
    if (window_ && core_.description().minimizable) gtk_window_iconify(window_);
  }
  void close() override {
    if (!core_.may_close(CloseRequest::Host)) return;
    if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
  }
  void start_dragging() override {
    if (!window_ || !has_press_) return;
    gtk_window_begin_move_drag(window_, static_cast<gint>(press_button_), press_x_, press_y_,
                               press_time_);
  }
  void toggle_maximize() override {
    if (!window_ || !core_.description().maximizable) return;
    if (gtk_window_is_maximized(window_)) {
      gtk_window_unmaximize(window_);
    } else {
      gtk_window_maximize(window_);
    }
  }
  void show() override {
    if (window_ && !stopped_) gtk_widget_show(GTK_WIDGET(window_));
  }
  // Asks for the keyboard focus only: no explicit request to leave the minimised state
  // (the window manager may still decide to restore it on activation).
  void focus() override {
    GtkWindow* shown = stopped_ ? stopped_ : window_;
    if (!shown) return;
    if (GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(shown)))
      gdk_window_focus(w, gtk_get_current_event_time());
  }
  void post_to_page(const std::string& json_text) override { core_.post_to_page(json_text); }
  void* native_handle() const override { return window_; }

 private:
  void run_script(const std::string& script) override {
    if (!view_) return;
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  void reload() override {
    if (view_) webkit_web_view_reload(view_);
  }
  void show_interface_stopped() override;
  bool is_internal(const char* uri) const {
    return uri && is_internal_document(uri, core_.options().internal_origin);
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data);
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer data);
  static void on_responsive_changed(GObject*, GParamSpec*, gpointer data);
  static gboolean on_still_unresponsive(gpointer data);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data);
  static void on_destroy(GtkWidget*, gpointer data);
  static void on_restart_clicked(GtkButton*, gpointer data);
  static void on_stopped_closed(GtkWidget*, gpointer data);
  static WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer data);

  WindowCore core_;
  GtkWindow* window_ = nullptr;
  GtkWindow* stopped_ = nullptr;  // the native "interface stopped" window, once shown
  WebKitWebView* view_ = nullptr;
  GObjectPtr<WebKitWebContext> context_;
  guint hang_timer_ = 0;
  bool has_press_ = false;
  guint press_button_ = 1;
  gint press_x_ = 0, press_y_ = 0;
  guint32 press_time_ = 0;
};

void WebKitWindow::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* self = static_cast<WebKitWindow*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  SchemeResponse answer;
  if (!self->is_internal(uri)) {
    answer = {404, "text/plain; charset=utf-8", "Not found", {}};
  } else {
    // The raw path, still percent-encoded; the server decodes it.
    const auto& options = self->core_.options();
    answer = self->core_.serve(
        std::string(uri + options.internal_scheme.size() + 3 + options.internal_host.size()));
  }
  g_autoptr(GBytes) bytes = g_bytes_new(answer.body.data(), answer.body.size());
  g_autoptr(GInputStream) stream = g_memory_input_stream_new_from_bytes(bytes);
  g_autoptr(WebKitURISchemeResponse) response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.mime_type.c_str());
  for (const auto& [name, value] : answer.headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response);
}

gboolean WebKitWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                        WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<WebKitWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    self->core_.new_window_requested(uri ? uri : "");
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // The window and every frame in it.
  if (self->core_.allow_navigation(uri ? uri : "")) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

GtkWidget* WebKitWindow::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  // window.open asks for a new view here without passing the new-window policy.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  static_cast<WebKitWindow*>(data)->core_.new_window_requested(uri ? uri : "");
  return nullptr;
}

void WebKitWindow::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                              gpointer data) {
  auto* self = static_cast<WebKitWindow*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  g_autofree char* text = jsc_value_to_string(value);
  // Only the channel's own script posts here (see kChannelScript).
  auto envelope = nlohmann::json::parse(text ? text : "", nullptr, /*allow_exceptions=*/false);
  if (!envelope.is_object() || !envelope["text"].is_string() || !envelope["url"].is_string() ||
      !envelope["main"].is_boolean()) {
    return;
  }
  PageMessage message;
  message.text = envelope["text"].get<std::string>();
  message.sender_url = envelope["url"].get<std::string>();
  message.from_main_frame = envelope["main"].get<bool>();
  self->core_.message_from_page(message);
}

void WebKitWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<WebKitWindow*>(data);
  if (event == WEBKIT_LOAD_STARTED) {
    self->core_.page_loading();
  } else if (event == WEBKIT_LOAD_COMMITTED) {
    self->core_.page_ready();
  }
}

// Without this handler a killed or crashed web process leaves the window blank for good.
void WebKitWindow::on_web_process_terminated(WebKitWebView*,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer data) {
  // Ended through the API only when the launcher itself asked, which it never does.
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  static_cast<WebKitWindow*>(data)->core_.page_ended();
}

// WebKit says once that the page stopped answering, and once that it answers again; the
// core counts its bound from repeated reports, as WebView2 gives them, so they are repeated
// here while the page stays stuck.
constexpr guint kUnresponsiveRepeatSeconds = 5;

void WebKitWindow::on_responsive_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<WebKitWindow*>(data);
  if (!self->view_) return;
  if (webkit_web_view_get_is_web_process_responsive(self->view_)) {
    if (self->hang_timer_ != 0) g_source_remove(self->hang_timer_);
    self->hang_timer_ = 0;
    self->core_.page_ready();
    return;
  }
  self->core_.page_unresponsive();
  if (self->hang_timer_ == 0)
    self->hang_timer_ =
        g_timeout_add_seconds(kUnresponsiveRepeatSeconds, on_still_unresponsive, self);
}

gboolean WebKitWindow::on_still_unresponsive(gpointer data) {
  auto* self = static_cast<WebKitWindow*>(data);
  self->core_.page_unresponsive();
  if (self->view_ && !self->stopped_) return G_SOURCE_CONTINUE;
  self->hang_timer_ = 0;
  return G_SOURCE_REMOVE;
}

gboolean WebKitWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  // The page asks to drag on mouse-down; GTK needs that press's button, place and time.
  auto* self = static_cast<WebKitWindow*>(data);
  self->has_press_ = true;
  self->press_button_ = event->button;
  self->press_x_ = static_cast<gint>(event->x_root);
  self->press_y_ = static_cast<gint>(event->y_root);
  self->press_time_ = event->time;
  return FALSE;
}

gboolean WebKitWindow::on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  return static_cast<WebKitWindow*>(data)->core_.may_close(CloseRequest::System) ? FALSE : TRUE;
}

void WebKitWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<WebKitWindow*>(data);
  self->window_ = nullptr;
  self->view_ = nullptr;
  if (self->stopped_) gtk_widget_destroy(GTK_WIDGET(self->stopped_));
  self->core_.closed();
}

// A plain GTK window with the two texts and the two buttons; the launcher's window behind it
// is hidden, and closing either closes both.
void WebKitWindow::show_interface_stopped() {
  if (stopped_ || !window_) return;
  if (view_) webkit_web_view_terminate_web_process(view_);
  gtk_widget_hide(GTK_WIDGET(window_));
  stopped_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(stopped_, core_.description().title.c_str());
  gtk_window_set_resizable(stopped_, FALSE);
  gtk_window_set_position(stopped_, GTK_WIN_POS_CENTER);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 20);
  for (const char* text : {kInterfaceStoppedFrench, kInterfaceStoppedEnglish}) {
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  }
  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 8);
  GtkWidget* restart = gtk_button_new_with_label(kRestartLabel);
  GtkWidget* close = gtk_button_new_with_label(kCloseLabel);
  g_signal_connect(restart, "clicked", G_CALLBACK(on_restart_clicked), this);
  g_signal_connect_swapped(close, "clicked", G_CALLBACK(gtk_widget_destroy), stopped_);
  gtk_container_add(GTK_CONTAINER(buttons), restart);
  gtk_container_add(GTK_CONTAINER(buttons), close);
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(stopped_), box);
  g_signal_connect(stopped_, "destroy", G_CALLBACK(on_stopped_closed), this);
  gtk_widget_show_all(GTK_WIDGET(stopped_));
  gtk_widget_grab_focus(restart);
  gtk_window_present(stopped_);
}

// Returns only when the restart failed (the host said why); the launcher then ends.
void WebKitWindow::on_restart_clicked(GtkButton*, gpointer data) {
  auto* self = static_cast<WebKitWindow*>(data);
  self->core_.restart_requested();
  if (self->stopped_) gtk_widget_destroy(GTK_WIDGET(self->stopped_));
}

void WebKitWindow::on_stopped_closed(GtkWidget*, gpointer data) {
  auto* self = static_cast<WebKitWindow*>(data);
  self->stopped_ = nullptr;
  if (self->window_) gtk_widget_destroy(GTK_WIDGET(self->window_));
}

WebKitWebView* WebKitWindow::on_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<WebKitWindow*>(data)->view_;
}

void WebKitWindow::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                         gpointer data) {
  g_autoptr(WebKitApplicationInfo) info = webkit_application_info_new();
  const auto& options = static_cast<WebKitWindow*>(data)->core_.options();
  webkit_application_info_set_name(info, options.description.title.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(options.app_version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major),
                                      static_cast<guint64>(minor), static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), data);
}

Status WebKitWindow::build() {
  const WindowOptions& options = core_.options();
  const auto& d = options.description;
  // The web view's own storage (the interface's preferences) outlives the process, in the
  // user's data and cache folders under the application's identifier.
  // GLib's own answer where the environment names no folder.
  const auto& env = system_environment();
  std::string data_dir = user_folder(UserFolder::Data, env).value_or(g_get_user_data_dir()) + "/" +
                         options.app_id + "/webview";
  std::string cache_dir = user_folder(UserFolder::Cache, env).value_or(g_get_user_cache_dir()) +
                          "/" + options.app_id + "/webview";
  g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitMemoryPressureSettings* memory = web_process_memory_settings();
  context_.reset(
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                      "memory-pressure-settings", memory, nullptr)));
  webkit_memory_pressure_settings_free(memory);
  // One document that lives for hours: no page cache, no memory cache kept for later visits.
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context_.get(), options.internal_scheme.c_str(),
                                         on_scheme_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, options.internal_scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security,
                                                              options.internal_scheme.c_str());
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    g_signal_connect(context_.get(), "automation-started", G_CALLBACK(on_automation_started), this);
  }

  g_autoptr(WebKitUserContentManager) content = webkit_user_content_manager_new();
  g_signal_connect(content,
                   (std::string("script-message-received::") + wire::kMessageHandler).c_str(),
                   G_CALLBACK(on_message), this);
  if (!webkit_user_content_manager_register_script_message_handler_in_world(
          content, wire::kMessageHandler, wire::kChannelWorld)) {
    return Status::fail("cannot register the command channel");
  }
  g_autoptr(WebKitUserScript) channel = webkit_user_script_new_for_world(
      channel_script().c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, wire::kChannelWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, channel);

  // The page's own start: its console reports, warnings and errors go to the host's log.
  g_autoptr(WebKitUserScript) start =
      webkit_user_script_new(page_start_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, start);

  g_autoptr(WebKitSettings) settings = webkit_settings_new();
  // window.open always reaches the new-window policy below (which never opens a window),
  // instead of being dropped by the pop-up blocker when no click led to it.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  // On software GL, WebKit's own CPU painting is faster and lighter than compositing through GL.
  const RenderingMode mode = window_rendering_mode();
  webkit_settings_set_hardware_acceleration_policy(
      settings, mode.compositing ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  std::fprintf(stderr, "tarnwick: rendering %s compositing (%s)\n",
               mode.compositing ? "with" : "without", mode.reason.c_str());
  // The page picks its effects (blurs or their opaque stand-ins) before its first paint.
  const std::string mark =
      std::string("document.documentElement.setAttribute('data-compositing','") +
      (mode.compositing ? "on" : "off") + "');";
  g_autoptr(WebKitUserScript) mark_script =
      webkit_user_script_new(mark.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, mark_script);

  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                       "user-content-manager", content, "settings", settings,
                                       "is-controlled-by-automation",
                                       options.automation ? TRUE : FALSE, nullptr));

  GdkRGBA background{};
  if (!gdk_rgba_parse(&background, d.background.c_str())) gdk_rgba_parse(&background, "#000000");
  background.alpha = 1.0;
  webkit_web_view_set_background_color(view_, &background);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed),
                   this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);

  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, d.title.c_str());
  gtk_window_set_default_size(window_, d.width, d.height);
  gtk_widget_set_size_request(GTK_WIDGET(window_), d.width, d.height);
  gtk_window_set_resizable(window_, d.resizable ? TRUE : FALSE);
  gtk_window_set_decorated(window_, d.decorations ? TRUE : FALSE);
  gtk_window_set_deletable(window_, d.closable ? TRUE : FALSE);
  if (d.centred) gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  g_autoptr(GtkCssProvider) css = gtk_css_provider_new();
  std::string rule = "window { background-color: " + d.background + "; }";
  gtk_css_provider_load_from_data(css, rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window_)),
                                 GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
  webkit_web_view_load_uri(view_, d.entry_url.c_str());
  return ok_status();
}

}  // namespace

Result<std::unique_ptr<Window>> create_window(const WindowOptions& options,
                                              WindowCallbacks callbacks) {
  auto window = std::make_unique<WebKitWindow>(options, std::move(callbacks));
  if (auto built = window->build(); !built)
    return Result<std::unique_ptr<Window>>::fail(built.error());
  return Result<std::unique_ptr<Window>>::ok(std::move(window));
}

}  // namespace tarnwick::platform
