/*
 * Checks an address in two steps, first its scheme against a fixed list, then whether enough
 * follows the scheme. Both refusals quote the address as it was given.
 */
#include "platform/external_url.hpp"

#include <array>
#include <cctype>

namespace tarnwick {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool has_control_or_space(std::string_view url) {
  for (unsigned char c : url) {
    // Bytes above 0x7f pass, so UTF-8 text in an address is not refused here.
    if (c <= 0x20 || c == 0x7f) return true;
  }
  return false;
}

}  // namespace

Status check_shell_open_url(std::string_view url) {
  static constexpr std::array<std::string_view, 5> kSchemes{"http", "https", "mailto", "tel",
                                                            "steam"};
  auto colon = url.find(':');
  std::string scheme =
      colon == std::string_view::npos ? std::string() : lower(url.substr(0, colon));
  bool scheme_ok = false;
  for (auto s : kSchemes) scheme_ok = scheme_ok || scheme == s;
  if (!scheme_ok) {
    return Status::fail("Refused to open \"" + std::string(url) +
                        "\": only http, https, mailto, tel and steam addresses can be opened "
                        "outside the launcher");
  }
  // A colon surely exists by now: without one the scheme is empty and was refused above.
  auto rest = url.substr(colon + 1);
  bool needs_authority = scheme == "http" || scheme == "https";
  if (rest.empty() || (needs_authority && (rest.substr(0, 2) != "//" || rest.size() == 2)) ||
      has_control_or_space(url) || url.front() == '-') {
    return Status::fail("Refused to open \"" + std::string(url) + "\": not a complete address");
  }
  return ok_status();
}

}  // namespace tarnwick
