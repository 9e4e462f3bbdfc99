#include <gdk/gdk.h>
#include <glib.h>

#include "platform/app_identity.hpp"

namespace tarnwick::platform {

void set_application_identity(const std::string& app_id) {
  // The program name is the Wayland app id and WM_CLASS's instance; GDK would capitalise
  // it for the class, so the class is set to the same text.
  g_set_prgname(app_id.c_str());
  gdk_set_program_class(app_id.c_str());
}

}  // namespace tarnwick::platform
