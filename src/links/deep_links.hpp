#pragma once
// Deep links: URLs with the launcher's own schemes, "tarnwick-rp" and "tarnwick".

#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// The current link of a start: the command line holds exactly one argument after the
// program path and it parses as a URL with one of the two schemes.
std::optional<std::string> current_link_from_command_line(const std::vector<std::string>& argv);

// What a second start hands on: the arguments beginning with "tarnwick://" or
// "tarnwick-rp://", in order. A plain, case-sensitive prefix test on the raw text.
std::vector<std::string> kept_deep_links(const std::vector<std::string>& argv);

}  // namespace tarnwick
