#pragma once
// Which addresses may leave the launcher for the system's default handler. Everything
// handed over comes from the page, so anything that could start a local program or read
// a local file (file:, javascript:, a custom scheme, a relative text) stays out.

#include <string_view>

#include "platform/result.hpp"

namespace tarnwick {

// shell_open's scope: http, https, mailto, tel and steam (the game's run address).
// Fails with the refusal unless `url` may be opened.
Status check_shell_open_url(std::string_view url);

// The one rule for links that leave the window (target="_blank", window.open): they go to
// the system browser when they begin exactly "http://", "https://", "mailto:" or "tel:";
// anything else opens nothing. Every window backend calls it for its new-window requests.
inline bool is_external_link(std::string_view url) {
  for (std::string_view prefix : {"http://", "https://", "mailto:", "tel:"}) {
    if (url.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

}  // namespace tarnwick
