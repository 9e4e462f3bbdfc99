#include "lib/origin.hpp"

namespace tarnwick {

bool is_internal_document(std::string_view url, std::string_view origin) {
  if (origin.empty() || url.substr(0, origin.size()) != origin) return false;
  // "tarnwick-app://main.evil" or "tarnwick-app://main:1" share the prefix but not the origin.
  auto rest = url.substr(origin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace tarnwick
