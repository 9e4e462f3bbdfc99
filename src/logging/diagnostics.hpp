#pragma once
// "Copier le diagnostic": one text a player pastes into a ticket, saying what the launcher and
// the machine were doing, with nothing in it that names the player.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logging/diagnostic_redaction.hpp"

namespace tarnwick {

inline constexpr std::size_t kDiagnosticLogLines = 200;

struct DiagnosticFacts {
  std::string version;
  std::string build;
  std::string operating_system;
  std::string web_engine;
  std::string rendering;
  // What only the interface knows (the update's state, the game folder's), one fact a line.
  std::string interface_facts;
  std::vector<std::string> log_tail;
};

// The facts as one text, redacted for `who`.
std::string diagnostic_text(const DiagnosticFacts& facts, const PersonalFacts& who);

// The last `count` lines of `text`.
std::vector<std::string> last_lines(std::string_view text, std::size_t count);

// The rendering lines this start wrote to its log, joined by "; " (a remembered fallback
// renderer, then "with compositing (Mesa Intel(R) UHD …)"), or nothing when it wrote none.
std::optional<std::string> rendering_from_log(std::string_view log);

// This process's log file in `folder`: the newest named for process `pid`.
std::optional<std::filesystem::path> current_log_file(const std::filesystem::path& folder,
                                                      long pid);

}  // namespace tarnwick
