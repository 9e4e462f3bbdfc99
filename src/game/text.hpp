#pragma once
// Text rules shared by the game commands: they read files and process output as bytes
// and accept them only as UTF-8.

#include <string>
#include <string_view>

#include "platform/utf8.hpp"

namespace tarnwick::game {

using platform::is_valid_utf8;

// Removes every Unicode white-space character (tabs, no-break spaces, ideographic space...)
// from both ends of valid UTF-8 text.
std::string_view trim_unicode_whitespace(std::string_view text);

// True when valid UTF-8 `text`, lower-cased, contains `needle` (lower-case ASCII).
// Non-ASCII letters never lower-case into the ASCII letters of the names looked for here
// (only KELVIN SIGN and DOTTED CAPITAL I map into ASCII, to "k" and "i"), so lower-casing
// the ASCII range is the whole of Unicode lower-casing for these needles.
bool lowercase_contains(std::string_view text, std::string_view needle);

}  // namespace tarnwick::game
