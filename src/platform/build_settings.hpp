#pragma once
// Settings of the build (one set per CMake preset), compiled in; the interface build gets
// the same values.

#include <string>

namespace tarnwick {

struct BuildSettings {
  std::string api_base_url;       // community web API, ending in /api
  std::string site_url;           // community web site
  std::string update_feed_url;    // with {{target}}, {{arch}}, {{current_version}}
  std::string update_public_key;  // Base64 of the whole minisign public-key file
  bool allow_loopback_http = false;
  // While release keys rotate: the next key, same form as update_public_key; empty otherwise.
  std::string update_next_public_key;
};

const BuildSettings& build_settings();

}  // namespace tarnwick
