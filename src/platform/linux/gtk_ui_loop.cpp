// The main loop is GTK's; other threads hand work over through idle sources, which GLib
// runs in the order they were added.
#include <gtk/gtk.h>

#include "platform/ui_loop.hpp"

namespace tarnwick::platform {

std::optional<std::string> init_ui() {
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::string("cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?)");
  }
  return std::nullopt;
}

void run_ui_loop() { gtk_main(); }

void quit_ui_loop() {
  if (gtk_main_level() > 0) gtk_main_quit();
}

void post_to_ui(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace tarnwick::platform
