#pragma once
// The content security policy of the entry page.

#include <string>

#include "platform/build_settings.hpp"

namespace tarnwick {

// Origin ("scheme://host[:port]") of an absolute http(s) URL; empty when it has none.
std::string url_origin(const std::string& url);

std::string content_security_policy(const BuildSettings& settings);

}  // namespace tarnwick
