#pragma once
// What a diagnostic a player pastes into a ticket must not carry: beyond the secrets a log
// line never holds (logging/log_redaction.hpp), the player's e-mail addresses, their user name and
// the home folder that names them, in the forms Windows and Linux write them.

#include <string>
#include <string_view>

namespace tarnwick {

struct PersonalFacts {
  std::string home;       // "/home/aline", "C:\Users\Aline"; empty when unknown
  std::string user_name;  // "aline"; empty when unknown
};

// `text` with every secret replaced, every e-mail address by "[e-mail]", the home folder by
// "~" (and any other user's home folder by its parent and "[user]"), and the user name, as a
// word, by "[user]".
std::string redact_personal(std::string_view text, const PersonalFacts& who);

// The facts of the user running this process, from its environment.
PersonalFacts current_personal_facts();

}  // namespace tarnwick
