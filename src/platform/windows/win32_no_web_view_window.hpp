#pragma once
// What the two windows without a web view share (the runtime-missing window and the stand-in
// of a build without the WebView2 SDK): a plain Win32 window that the host drives like the
// real one, and the page's messages written on standard error, one line each, since no page
// is there to hear them.

#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

#include "platform/window.hpp"

namespace tarnwick::platform::win32 {

class NoWebViewWindow : public Window {
 public:
  std::string label() const override { return label_; }
  void minimize() override { ShowWindow(hwnd_, SW_MINIMIZE); }
  void close() override { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
  void start_dragging() override {}
  void toggle_maximize() override {}
  void show() override { ShowWindow(hwnd_, SW_SHOW); }
  void focus() override { SetForegroundWindow(hwnd_); }
  void post_to_page(const std::string& json_text) override {
    std::fprintf(stderr, "%s%s\n", page_message_prefix_, json_text.c_str());
    std::fflush(stderr);
  }
  void* native_handle() const override { return hwnd_; }

 protected:
  // `page_message_prefix` starts each line a page message writes on standard error.
  NoWebViewWindow(const WindowOptions& options, WindowCallbacks callbacks,
                  const char* page_message_prefix)
      : label_(options.description.label),
        callbacks_(std::move(callbacks)),
        page_message_prefix_(page_message_prefix) {}

  // Tells the host, once, that the window is gone.
  void report_closed() {
    if (!callbacks_.on_closed) return;
    auto closed = std::move(callbacks_.on_closed);
    callbacks_.on_closed = nullptr;
    closed();
  }

  HWND hwnd_ = nullptr;

 private:
  std::string label_;
  WindowCallbacks callbacks_;
  const char* page_message_prefix_;
};

}  // namespace tarnwick::platform::win32
