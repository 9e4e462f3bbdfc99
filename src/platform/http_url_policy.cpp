/*
 * Splits an address as plain text into scheme, authority and host, without any name lookup, and
 * refuses it unless one of the final scheme checks accepts it.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "platform/http.hpp"

namespace tarnwick::platform {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return out;
}

bool is_loopback(std::string_view host) {
  if (host == "localhost" || host == "[::1]") return true;
  if (!host.starts_with("127.")) return false;
  int dots = 0;
  for (char c : host) {
    if (c == '.') ++dots;
    else if (c < '0' || c > '9') return false;
  }
  return dots == 3;
}

}  // namespace

Status check_url_allowed(std::string_view url, bool allow_loopback_http) {
  auto refused = [&] {
    return Status::fail("the update address `" + std::string(url) +
                        "` is not an allowed https address");
  };
  size_t colon = url.find("://");
  if (colon == std::string_view::npos) return refused();
  std::string scheme = lower(url.substr(0, colon));
  std::string_view rest = url.substr(colon + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos)
    return refused();  // no credentials in update addresses
  std::string_view host = authority;
  if (host.starts_with("[")) {
    // The brackets stay, to match "[::1]". With no closing bracket, npos + 1 wraps to 0 and the
    // host becomes empty, which is refused below.
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  if (host.empty()) return refused();
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return refused();
  if (scheme == "https") return ok_status();
  if (scheme == "http" && allow_loopback_http && is_loopback(lower(host))) return ok_status();
  return refused();
}

}  // namespace tarnwick::platform
