/*
 * Turns paths into the text of a PowerShell script or a desktop entry, escaping each path for the
 * grammar it lands in. shortcut_script sends its paths through powershell_literal and sets them
 * between single quotes. desktop_entry first refuses control characters, then gives the executable
 * the two escaping levels of Exec and the folder the single level of Path. That order matters,
 * because the two desktop helpers do not look for control characters themselves.
 */
#include "game/start_menu.hpp"

#include <algorithm>

namespace tarnwick::game {

std::string powershell_literal(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // U+2018..U+201B are E2 80 98..9B in UTF-8.
    const bool typographic = i + 2 < text.size() && text[i] == '\xE2' && text[i + 1] == '\x80' &&
                             static_cast<unsigned char>(text[i + 2]) >= 0x98 &&
                             static_cast<unsigned char>(text[i + 2]) <= 0x9B;
    if (typographic) {
      // For U+2019 the bytes E2 80 99 go out twice, six bytes in all; adding 2 here and 1 in the
      // loop header then steps past the whole character. A sequence cut off at the end of the text
      // fails the length test and is copied byte by byte.
      out.append(text.substr(i, 3)).append(text.substr(i, 3));
      i += 2;
    } else {
      out.push_back(text[i]);
      if (text[i] == '\'') out.push_back('\'');
    }
  }
  return out;
}

std::string shortcut_script(std::string_view shortcut_path, std::string_view executable,
                            std::string_view executable_folder) {
  const std::string exe = powershell_literal(executable);
  // The quotes around each path are written here, so a path must come in through
  // powershell_literal: C:\O'Brien becomes 'C:\O''Brien'. Backslashes stay single, as they mean
  // nothing special in such a literal.
  return "$shell = New-Object -ComObject WScript.Shell; $shortcut = $shell.CreateShortcut('" +
         powershell_literal(shortcut_path) + "'); $shortcut.TargetPath = '" + exe +
         "'; $shortcut.WorkingDirectory = '" + powershell_literal(executable_folder) +
         "'; $shortcut.IconLocation = '" + exe +
         "'; $shortcut.Description = 'Tarnwick'; $shortcut.Save()";
}

namespace {

bool has_control_characters(std::string_view s) {
  // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as below 0x20
  // without the cast, so an accented folder name would be refused.
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Desktop entries quote an Exec argument in double quotes with ", `, $ and \ escaped, and
// then escape the whole value once more as a string (\ doubled); % starts a field code.
std::string desktop_exec_argument(std::string_view arg) {
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  std::string value;
  // The second pass runs over the finished quoted text, so it also doubles the backslashes added
  // by the first: $ becomes \$ and then \\$, and one backslash ends as four.
  for (char c : quoted) {
    if (c == '\\') value.push_back('\\');
    if (c == '%') value.push_back('%');
    value.push_back(c);
  }
  return value;
}

// Plain string values: only the backslash needs escaping once control characters are out.
std::string desktop_string(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

}  // namespace

std::string desktop_entry_name() { return std::string(kBundleId) + ".desktop"; }

std::optional<std::string> desktop_entry(std::string_view executable,
                                         std::string_view executable_folder) {
  if (has_control_characters(executable) || has_control_characters(executable_folder))
    return std::nullopt;
  // The %u stands outside the escaped argument, so it remains a field code, while a % in the path
  // has become %%.
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tarnwick\n"
         "Comment=Play on the Tarnwick role-play servers\n"
         "Comment[fr]=Jouer sur les serveurs de jeu de rôle Tarnwick\n"
         "Icon=" +
         std::string(kBundleId) +
         "\n"
         "Exec=" +
         desktop_exec_argument(executable) +
         " %u\n"
         "Path=" +
         desktop_string(executable_folder) +
         "\n"
         "Terminal=false\n"
         // The window's class and app id (platform/app_identity.hpp), so docks group it here.
         "StartupWMClass=" +
         std::string(kBundleId) +
         "\n"
         "Categories=Game;\n"
         "MimeType=x-scheme-handler/tarnwick;x-scheme-handler/tarnwick-rp;\n";
}

}  // namespace tarnwick::game
