#pragma once
// What must never reach a log: the session token and the Authorization header, in the
// shapes they take in the host's and the page's lines.

#include <string>
#include <string_view>

namespace tarnwick {

// The line with every Authorization value, bearer credential, token-named field or query
// parameter and JSON Web Token replaced by "[redacted]".
std::string redact_secrets(std::string_view line);

}  // namespace tarnwick
