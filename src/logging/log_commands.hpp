#pragma once
// The logs as the page reaches them: the settings page's "open the logs folder" (the folder in
// the system's file manager, so a player can attach the latest file to a ticket), and the
// page's console reports (info), warnings and errors, which the page script sends so that they land
// in this start's log file on every system (platform/page_delivery.hpp); and "Copier le diagnostic"
// (app_get_diagnostics {interface} -> the redacted text, logging/diagnostics.hpp).

#include <string>
#include <string_view>
#include <vector>

#include "bridge/command.hpp"

namespace tarnwick {

std::vector<CommandSpec> log_commands();

// The standard-error lines for one console entry of the page at `level` ("warn" or
// "error"): one per line of `text`, each with a prefix that names the page and the level,
// control characters shown as spaces. Nothing for another level.
std::vector<std::string> page_console_lines(std::string_view level, std::string_view text);

}  // namespace tarnwick
