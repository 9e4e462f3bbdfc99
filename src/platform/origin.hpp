#pragma once
// Which documents belong to the packed interface: who may speak on the command channel, and
// where the window and its frames may go. The window backends apply it to navigations and the
// bridge's dispatcher to the channel's messages: one rule, kept here below both.

#include <string_view>

namespace tarnwick {

// True for a document of the packed interface on `origin` ("tarnwick-app://main"): the
// URL's scheme, host and port match exactly and the path follows directly.
inline bool is_internal_document(std::string_view url, std::string_view origin) {
  if (origin.empty() || url.substr(0, origin.size()) != origin) return false;
  // "tarnwick-app://main.evil" or "tarnwick-app://main:1" share the prefix but not the origin.
  auto rest = url.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace tarnwick
