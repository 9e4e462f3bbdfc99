#pragma once
// Opening an address with the system's default handler (normally the browser).

#include <string>

#include "platform/result.hpp"

namespace tarnwick::platform {

// Hands `url` to the system (xdg-open, ShellExecute) as one argument, never through a
// shell. Callers check the scheme first (see platform/external_url.hpp). On failure, what went
// wrong; success means the system took it, not that a browser showed it.
Status shell_open(const std::string& url);

}  // namespace tarnwick::platform
