/*
 * Turns the events a web view reports into decisions: load or refuse an address, hold or deliver a
 * host message, reload a dead page or give it up. A host message goes through pending_ and reaches
 * the attached view only while ready_ is set; page_ready sets it, page_loading or a page failure
 * clears it. Crash and hang reports go through CrashPolicy, and handle carries out its answer.
 * closed() is final: it drops the queue, the view and the callbacks.
 */
#include "platform/window_core.hpp"

#include <cstdio>
#include <utility>

#include "platform/origin.hpp"
#include "platform/external_url.hpp"
#include "platform/page_delivery.hpp"

namespace tarnwick::platform {

Navigation decide_navigation(std::string_view url, std::string_view internal_origin) {
  return is_internal_document(url, internal_origin) ? Navigation::Load : Navigation::Refuse;
}

Navigation decide_new_window(std::string_view url, std::string_view internal_origin) {
  if (is_internal_document(url, internal_origin)) return Navigation::Refuse;
  return is_external_link(url) ? Navigation::OpenInBrowser : Navigation::Refuse;
}

PageFailure CrashPolicy::page_ended(Clock::time_point now) {
  // A reload brings a new document, so a hang timed on the old page must not count against it.
  unresponsive_since_.reset();
  while (!reloads_.empty() && now - reloads_.front() >= kReloadWindow) reloads_.pop_front();
  // Reloads at least 60 s old were dropped just above. The crash that still finds three is not
  // recorded itself.
  if (static_cast<int>(reloads_.size()) >= kReloadsPerWindow) return PageFailure::GiveUp;
  reloads_.push_back(now);
  return PageFailure::Reload;
}

PageFailure CrashPolicy::page_unresponsive(Clock::time_point now) {
  // The first report only starts the clock; a crash needs a later report at least 30 s after it,
  // with no answer in between.
  if (!unresponsive_since_) {
    unresponsive_since_ = now;
    return PageFailure::None;
  }
  if (now - *unresponsive_since_ < kUnresponsiveBound) return PageFailure::None;
  return page_ended(now);
}

WindowCore::WindowCore(const WindowOptions& options, WindowCallbacks callbacks,
                       std::function<CrashPolicy::Clock::time_point()> now)
    : options_(options), callbacks_(std::move(callbacks)), now_(std::move(now)) {}

bool WindowCore::allow_navigation(const std::string& url) const {
  if (decide_navigation(url, options_.internal_origin) == Navigation::Load) return true;
  std::fprintf(stderr, "tarnwick: blocked a navigation away from the interface to %s\n",
               url.empty() ? "(none)" : url.c_str());
  return false;
}

void WindowCore::new_window_requested(const std::string& url) const {
  if (closed_) return;
  if (decide_new_window(url, options_.internal_origin) == Navigation::OpenInBrowser) {
    if (callbacks_.on_new_window) callbacks_.on_new_window(url);
    return;
  }
  std::fprintf(stderr, "tarnwick: refused to open a new window for %s\n",
               url.empty() ? "(none)" : url.c_str());
}

SchemeResponse WindowCore::serve(const std::string& path) const {
  // closed() empties the callbacks, so a request that arrives afterwards ends here too.
  if (!callbacks_.serve) return SchemeResponse{404, "text/plain; charset=utf-8", "Not found", {}};
  return callbacks_.serve(path);
}

void WindowCore::message_from_page(const PageMessage& message) {
  if (closed_) return;
  crashes_.page_answered();
  if (callbacks_.on_message) callbacks_.on_message(message);
}

void WindowCore::post_to_page(const std::string& json_text) {
  if (closed_) return;
  // Queued even when the page is ready, so a new message cannot overtake older ones still waiting.
  pending_.push_back(page_delivery_script(json_text));
  if (ready_) page_ready();
}

void WindowCore::page_ready() {
  if (closed_) return;
  ready_ = true;
  crashes_.page_answered();
  // Said once a reload brought a document: the log shows that the page came back.
  if (std::exchange(reloading_, false)) std::fprintf(stderr, "tarnwick: the page is back\n");
  // Each script leaves the queue before it runs, and both conditions are checked again after it,
  // since closing the window during a script clears the queue and the view.
  while (!pending_.empty() && view_ != nullptr) {
    std::string script = std::move(pending_.front());
    pending_.pop_front();
    view_->run_script(script);
  }
}

void WindowCore::page_ended() {
  if (closed_) return;
  handle(crashes_.page_ended(now_()), "ended");
}

void WindowCore::page_unresponsive() {
  if (closed_) return;
  handle(crashes_.page_unresponsive(now_()), "stopped answering");
}

void WindowCore::handle(PageFailure failure, const char* what) {
  if (failure == PageFailure::None || view_ == nullptr) return;
  // The document is gone: later host messages wait until page_ready reports the next one.
  ready_ = false;
  if (failure == PageFailure::Reload) {
    std::fprintf(stderr, "tarnwick: the page's process %s; loading it again\n", what);
    reloading_ = true;
    view_->reload();
    return;
  }
  std::fprintf(stderr,
               "tarnwick: the page's process %s %d times within %lld s; the interface stopped\n",
               what, kReloadsPerWindow + 1, static_cast<long long>(kReloadWindow.count()));
  pending_.clear();
  view_->show_interface_stopped();
}

void WindowCore::restart_requested() {
  if (closed_) return;
  if (callbacks_.on_restart) {
    callbacks_.on_restart();
  } else {
    std::fprintf(stderr, "tarnwick: this launcher cannot restart itself\n");
  }
}

bool WindowCore::may_close(CloseRequest who) const {
  return who == CloseRequest::Host || options_.description.closable;
}

void WindowCore::closed() {
  if (closed_) return;
  // Set first, so that a second closed() made from within on_closed returns at once.
  closed_ = true;
  pending_.clear();
  view_ = nullptr;
  // Moved out before the callbacks are cleared, or it would be lost with them.
  auto on_closed = std::move(callbacks_.on_closed);
  callbacks_ = {};
  if (on_closed) on_closed();
}

}  // namespace tarnwick::platform
