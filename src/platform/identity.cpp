/*
 * Builds the packed interface's addresses and the main window's description from the header's
 * constants; entry_url extends internal_origin and main_window_description takes in entry_url, so
 * the choice of origin by platform is made in one place.
 */
#include "platform/identity.hpp"

namespace tarnwick {

std::string internal_origin() {
#ifdef _WIN32
  return std::string(kWindowsInternalOrigin);
#else
  return std::string(kInternalScheme) + "://" + std::string(kInternalHost);
#endif
}

std::string entry_url() { return internal_origin() + "/" + std::string(kEntryPage); }

platform::WindowDescription main_window_description() {
  platform::WindowDescription d;
  d.label = "main";
  d.title = std::string(kProductName);
  d.entry_url = entry_url();
  d.width = 1280;
  d.height = 720;
  d.resizable = false;
  d.maximizable = false;
  d.minimizable = true;
  d.closable = true;
  d.decorations = false;
  d.centred = true;
  d.background = "#020202";
  return d;
}

}  // namespace tarnwick
