#pragma once
// Standard Base64 (with padding), for the text form of protected values.

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::settings {

std::string base64_encode(std::string_view bytes);
// Nothing for text that is not canonical padded Base64.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace tarnwick::settings
