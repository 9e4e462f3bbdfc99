// The main loop is GTK's; other threads hand work over through idle sources, which GLib
// runs in the order they were added.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "platform/ui_loop.hpp"

namespace tarnwick::platform {

namespace {

// For benchmarks only: TARNWICK_MAIN_LOOP_PROBE=<ms> ticks every millisecond and writes each
// gap between ticks longer than <ms> to stderr, so a stall of the main loop can be seen from
// outside. Unset, as in every real use, nothing is added to the loop.
void start_main_loop_probe() {
  const char* value = std::getenv("TARNWICK_MAIN_LOOP_PROBE");
  if (!value || !*value) return;
  static gint64 threshold_us = static_cast<gint64>(std::atof(value) * 1000);
  static gint64 last_us = g_get_monotonic_time();
  std::fprintf(stderr, "tarnwick: main loop probe on, gaps over %s ms\n", value);
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, 1,
      [](gpointer) -> gboolean {
        const gint64 now = g_get_monotonic_time();
        if (now - last_us > threshold_us)
          std::fprintf(stderr, "tarnwick: main loop gap %.1f ms\n",
                       static_cast<double>(now - last_us) / 1000.0);
        last_us = now;
        return G_SOURCE_CONTINUE;
      },
      nullptr, nullptr);
}

}  // namespace

std::optional<std::string> init_ui() {
  if (!gtk_init_check(nullptr, nullptr)) {
    return std::string("cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?)");
  }
  return std::nullopt;
}

void run_ui_loop() {
  start_main_loop_probe();
  gtk_main();
}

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
