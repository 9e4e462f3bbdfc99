#include "links/deep_links.hpp"

#include <cctype>
#include <string_view>

namespace tarnwick {

namespace {

// URL schemes are case-insensitive: "TARNWICK:x" parses with the scheme "tarnwick".
std::optional<std::string> url_scheme(std::string_view text) {
  auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
  std::string scheme;
  for (char c : text.substr(0, colon)) {
    auto u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return std::nullopt;
    scheme += static_cast<char>(std::tolower(u));
  }
  for (unsigned char c : text) {
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
  }
  return scheme;
}

}  // namespace

std::optional<std::string> current_link_from_command_line(const std::vector<std::string>& argv) {
  if (argv.size() != 2) return std::nullopt;
  auto scheme = url_scheme(argv[1]);
  if (scheme && (*scheme == "tarnwick-rp" || *scheme == "tarnwick")) return argv[1];
  return std::nullopt;
}

std::vector<std::string> kept_deep_links(const std::vector<std::string>& argv) {
  std::vector<std::string> kept;
  for (const auto& arg : argv) {
    std::string_view a(arg);
    // substr shortens itself for arguments under 11 or 14 characters, which then simply compare
    // unequal.
    if (a.substr(0, 11) == "tarnwick://" || a.substr(0, 14) == "tarnwick-rp://")
      kept.push_back(arg);
  }
  return kept;
}

}  // namespace tarnwick
