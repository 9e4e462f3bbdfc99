#pragma once
// How a host message reaches the page, the same on every web view: a script that calls the
// page's window.__tarnwickReceive with the message. The page sets its receiver only once its
// own scripts run, so what arrives before that (a second start's links during start-up) waits
// in the page and is handed over, in order, as soon as the receiver is set.

#include <string>

namespace tarnwick::platform {

// The script that delivers `json_text` (one host message, ASCII JSON) to the page.
std::string page_delivery_script(const std::string& json_text);

}  // namespace tarnwick::platform
