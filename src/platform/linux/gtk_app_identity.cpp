#include <gdk/gdk.h>
#include <glib.h>

#include "platform/app_identity.hpp"

namespace tarnwick::platform {

namespace {

void on_display_opened(GdkDisplayManager*, GdkDisplay*, gpointer) {
  // GTK's start-up resets the class to the capitalised program name; windows read it when
  // they are realised, after this.
  gdk_set_program_class(g_get_prgname());
}

}  // namespace

Status set_application_identity(const std::string& app_id) {
  // The program name is the Wayland app id and WM_CLASS's instance; the class gets the same
  // text once the display is open.
  g_set_prgname(app_id.c_str());
  g_signal_connect(gdk_display_manager_get(), "display-opened", G_CALLBACK(on_display_opened),
                   nullptr);
  return ok_status();
}

}  // namespace tarnwick::platform
