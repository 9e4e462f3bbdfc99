#pragma once
// The Start-menu entry: a Windows shortcut made by PowerShell, or on Linux a desktop
// entry that also registers the deep-link schemes. Texts here; effects in game.cpp.

#include <optional>
#include <string>
#include <string_view>

#include "platform/app_id.hpp"

namespace tarnwick::game {

inline constexpr std::string_view kShortcutName = "Tarnwick.lnk";
// Named after the bundle id, as desktops expect.
std::string desktop_entry_name();

// A text made safe inside a PowerShell single-quoted literal: every single-quote character
// doubled. PowerShell also closes such a literal on the typographic single quotes (U+2018
// to U+201B), which a user's folder name may hold, so those are doubled as well.
std::string powershell_literal(std::string_view text);

// The script that has WScript.Shell write the shortcut.
std::string shortcut_script(std::string_view shortcut_path, std::string_view executable,
                            std::string_view executable_folder);

// The desktop entry that starts the launcher from its folder with a deep link (%u).
// Nothing when the paths hold control characters, which no entry line can carry.
std::optional<std::string> desktop_entry(std::string_view executable,
                                         std::string_view executable_folder);

}  // namespace tarnwick::game
