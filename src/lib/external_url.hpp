#pragma once
// Which addresses may leave the launcher for the system's default handler. Everything
// handed over comes from the page, so anything that could start a local program or read
// a local file (file:, javascript:, a custom scheme, a relative text) stays out.

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// shell_open's scope: http, https, mailto, tel and steam (the game's run address).
// Nothing when `url` may be opened, else the refusal.
std::optional<std::string> check_shell_open_url(std::string_view url);

// Links with target="_blank" that go to the system browser instead of the window:
// addresses beginning "http://", "https://", "mailto:" or "tel:".
bool is_external_link(std::string_view url);

}  // namespace tarnwick
