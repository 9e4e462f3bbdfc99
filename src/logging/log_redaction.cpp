#include "logging/log_redaction.hpp"

#include <array>
#include <regex>

namespace tarnwick {

namespace {

struct Rule {
  std::regex pattern;
  const char* replacement;
};

const std::array<Rule, 4>& rules() {
  using std::regex_constants::ECMAScript;
  using std::regex_constants::icase;
  static const std::array<Rule, 4> list{{
      // "Authorization: Bearer …", authorization="…", {"Authorization":"…"}: the whole value.
      {std::regex(R"((authorization["']?\s*[:=]\s*["']?)[^"'\r\n,;}]+)", ECMAScript | icase),
       "$1[redacted]"},
      {std::regex(R"((bearer\s+)[A-Za-z0-9._~+/=-]+)", ECMAScript | icase), "$1[redacted]"},
      // authToken, launchToken, "token": "…", ?token=… (the queue stream's address).
      {std::regex(R"((token["']?\s*[:=]\s*["']?)[^"'&\s,;}]+)", ECMAScript | icase),
       "$1[redacted]"},
      // A token printed bare still has the shape of a JSON Web Token.
      {std::regex(R"(eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)"), "[redacted]"},
  }};
  return list;
}

}  // namespace

std::string redact_secrets(std::string_view line) {
  std::string text(line);
  for (const auto& rule : rules()) text = std::regex_replace(text, rule.pattern, rule.replacement);
  return text;
}

}  // namespace tarnwick
