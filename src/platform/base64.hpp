#pragma once
// Standard Base64 with padding: the text form of protected values and of the update keys
// and signatures.
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::platform {

// Standard alphabet with padding. Whitespace (line breaks of wrapped text) is skipped;
// anything else outside the alphabet makes the text invalid.
std::optional<std::string> base64_decode(std::string_view text);
std::string base64_encode(std::string_view bytes);

}  // namespace tarnwick::platform
