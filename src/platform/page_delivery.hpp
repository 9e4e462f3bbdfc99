#pragma once
// The two scripts every web view runs in the interface's page, the same on every platform.
//
// Delivery: a host message reaches the page through window.__tarnwickReceive. The page sets
// its receiver only once its own scripts run, so what arrives before that (a second start's
// links during start-up) waits in the page and is handed over, in order, as soon as the
// receiver is set.
//
// Start: run at the start of every top-level document, it sends the page's console warnings
// and errors (and uncaught errors, refused promises and blocked content) over the channel to
// the host's log, so a player's log file holds what went wrong in the interface on every
// system alike.

#include <string>

namespace tarnwick::platform {

// The script that delivers `json_text` (one host message, ASCII JSON) to the page.
std::string page_delivery_script(const std::string& json_text);

// The script each backend adds to run at the start of every top-level document (it does
// nothing in a sub-frame).
const std::string& page_start_script();

}  // namespace tarnwick::platform
