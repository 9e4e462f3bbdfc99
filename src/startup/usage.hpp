#pragma once
// What `tarnwick --help` prints: the command line in one screen.

#include <string>

namespace tarnwick {

std::string usage_text();

}  // namespace tarnwick
