#include "logging/diagnostic_redaction.hpp"

#include <regex>
#include <vector>

#include "logging/log_redaction.hpp"
#include "platform/environment.hpp"

namespace tarnwick {

namespace {

// Every character of `text` that a regular expression reads as an operator, escaped.
std::string literal(std::string_view text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\/])");
  return std::regex_replace(std::string(text), special, R"(\$&)");
}

// A home folder as a pattern: either slash for a Windows path, any case of its letters
// there (Windows compares paths without case), ending where the path's next part starts.
std::regex home_pattern(const std::string& home) {
  using std::regex_constants::ECMAScript;
  using std::regex_constants::icase;
  const bool windows = home.find('\\') != std::string::npos || (home.size() > 1 && home[1] == ':');
  std::string pattern;
  for (const char c : home) {
    if (c == '\\' || c == '/') {
      pattern += windows ? R"([\\/]+)" : "/";
    } else {
      pattern += literal(std::string_view(&c, 1));
    }
  }
  pattern += R"((?=[\\/"'\s:;,)\]]|$))";
  return std::regex(pattern, windows ? (ECMAScript | icase) : ECMAScript);
}

std::string trimmed_home(std::string home) {
  while (home.size() > 1 && (home.back() == '/' || home.back() == '\\')) home.pop_back();
  return home;
}

}  // namespace

std::string redact_personal(std::string_view text, const PersonalFacts& who) {
  using std::regex_constants::ECMAScript;
  using std::regex_constants::icase;
  std::string out;
  // Line by line: the secrets' rules stop at a line's end.
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto end = text.find('\n', start);
    const auto line = text.substr(start, end == std::string_view::npos ? end : end - start);
    out += redact_secrets(line);
    if (end == std::string_view::npos) break;
    out += '\n';
    start = end + 1;
  }

  static const std::regex email(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+)");
  out = std::regex_replace(out, email, "[e-mail]");

  const std::string home = trimmed_home(who.home);
  // "/" or "C:\" as a home would replace every path's start.
  if (home.size() > 3) out = std::regex_replace(out, home_pattern(home), "~");

  // Other users' folders, and this user's when the home given is another form of it.
  static const std::regex windows_users(R"(([A-Za-z]:[\\/]+Users[\\/]+)[^\\/"'\s:;,]+)",
                                        ECMAScript | icase);
  static const std::regex linux_homes(R"((/home/)[^/"'\s:;,]+)");
  out = std::regex_replace(out, windows_users, "$1[user]");
  out = std::regex_replace(out, linux_homes, "$1[user]");

  // Shorter names would take ordinary words ("al", "jo") with them.
  if (who.user_name.size() >= 3) {
    const std::regex name(R"((^|[^A-Za-z0-9_]))" + literal(who.user_name) + R"((?![A-Za-z0-9_]))",
                          ECMAScript | icase);
    out = std::regex_replace(out, name, "$1[user]");
  }
  return out;
}

PersonalFacts current_personal_facts() {
  const auto& env = platform::system_environment();
  PersonalFacts who;
#ifdef _WIN32
  who.home = env.get("USERPROFILE").value_or("");
  who.user_name = env.get("USERNAME").value_or("");
#else
  who.home = env.get("HOME").value_or("");
  who.user_name = env.get("USER").value_or(env.get("LOGNAME").value_or(""));
#endif
  // A home named after its user gives the name when the environment does not.
  if (who.user_name.empty() && !who.home.empty()) {
    const auto cut = trimmed_home(who.home).find_last_of("/\\");
    if (cut != std::string::npos) who.user_name = trimmed_home(who.home).substr(cut + 1);
  }
  return who;
}

}  // namespace tarnwick
