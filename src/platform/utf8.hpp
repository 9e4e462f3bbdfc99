#pragma once
// Strict UTF-8 validity: no overlong forms, no surrogates, nothing above U+10FFFF.
// Texts from outside (files, process output, the environment) are accepted only as UTF-8.

#include <string_view>

namespace tarnwick::platform {

bool is_valid_utf8(std::string_view bytes);

}  // namespace tarnwick::platform
