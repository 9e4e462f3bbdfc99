#pragma once
// Which documents may speak on the command channel.

#include <string_view>

namespace tarnwick {

// True for a document of the packed interface on `origin` ("tarnwick-app://main"): the
// URL's scheme, host and port match exactly and the path follows directly.
bool is_internal_document(std::string_view url, std::string_view origin);

}  // namespace tarnwick
