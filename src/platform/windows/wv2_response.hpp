#pragma once
// What the WebView2 window hands the web view for one answer of the internal scheme: the
// path a request asks for, and the reason phrase and raw header block of the answer.

#include <optional>
#include <string>

#include "platform/window.hpp"

namespace tarnwick::platform {

// The path after "<origin>/" ("index.html", "assets/app.js?v=2"); nothing for an address
// on another origin.
std::optional<std::string> path_on_origin(const std::string& url, const std::string& origin);

// "OK", "Not Found", "Internal Server Error"...: the phrase of the status line.
std::string reason_phrase(int status);

// "Content-Type: …" then the answer's own headers, one "Name: value" per line, CRLF between.
std::string response_headers(const SchemeResponse& answer);

}  // namespace tarnwick::platform
