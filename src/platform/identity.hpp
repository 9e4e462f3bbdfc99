#pragma once
// The application's identity and its main window, fixed at build time and kept in this
// one place.

#include <string>
#include <string_view>

#include "platform/app_id.hpp"
#include "platform/window.hpp"

namespace tarnwick {

inline constexpr std::string_view kProductName = "Tarnwick";
// CMake's TARNWICK_VERSION; the build may raise it to make the package an update test serves.
inline constexpr std::string_view kVersion = TARNWICK_VERSION_TEXT;
inline constexpr std::string_view kEntryPage = "index.html";

// The packed interface's own origin. Windows' WebView2 serves the same files from
// https://tarnwick-app.localhost instead.
inline constexpr std::string_view kInternalScheme = "tarnwick-app";
inline constexpr std::string_view kInternalHost = "main";
inline constexpr std::string_view kWindowsInternalOrigin = "https://tarnwick-app.localhost";

// Origin of the packed interface on this platform, without a trailing slash.
std::string internal_origin();

// URL of the entry page on the internal origin.
std::string entry_url();

// The one window, "main".
platform::WindowDescription main_window_description();

}  // namespace tarnwick
