#include "serving/csp.hpp"

#include <string_view>

#include "platform/identity.hpp"

namespace tarnwick {

namespace {
// Discord's avatar image service: the interface shows linked accounts' pictures.
constexpr std::string_view kDiscordAvatars = "https://cdn.discordapp.com";
}  // namespace

std::string url_origin(const std::string& url) {
  auto scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return {};
  std::string_view scheme(url.data(), scheme_end);
  if (scheme != "http" && scheme != "https") return {};
  auto host_start = scheme_end + 3;
  auto host_end = url.find_first_of("/?#", host_start);
  if (host_end == host_start) return {};
  return url.substr(0, host_end);
}

std::string content_security_policy(const BuildSettings& settings) {
  const std::string internal =
      std::string(kInternalScheme) + ": " + std::string(kWindowsInternalOrigin);
  const std::string api = url_origin(settings.api_base_url);
  std::string csp;
  csp += "default-src 'self' " + internal + "; ";
  csp += "connect-src 'self'";
  if (!api.empty()) csp += " " + api;
  csp += " " + std::string(kDiscordAvatars) + "; ";
  // Media URLs come from the web API; over https they are covered by https: already, the
  // origin is named so a loopback development API's pictures show too. blob: lets the
  // interface preview a picked attachment before it is sent.
  csp += "img-src 'self' data: blob: https: " + internal;
  if (!api.empty() && api.rfind("https:", 0) != 0) csp += " " + api;
  csp += "; ";
  // WebKitGTK's media stack cannot fetch from the internal scheme itself, so the intro clip is
  // handed to it as a blob: address made from the packed file.
  csp += "media-src 'self' blob: " + internal + "; ";
  // The web fonts are packed into the interface, so no font service origin is needed.
  csp += "style-src 'self' 'unsafe-inline'; ";
  csp += "font-src 'self' data:";
  return csp;
}

}  // namespace tarnwick
