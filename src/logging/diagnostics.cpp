/*
 * Builds the text of a diagnostic report from facts the caller has gathered, and supplies the
 * helpers that draw some of those facts from the log. The caller finds its process's log with
 * current_log_file, reads it, then hands the same text to rendering_from_log and last_lines.
 * diagnostic_text lays out the results and redacts last, so the interface's lines and the log
 * lines are covered too. No state is kept between calls.
 */
#include "logging/diagnostics.hpp"

#include <algorithm>

namespace tarnwick {

std::vector<std::string> last_lines(std::string_view text, std::size_t count) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    auto line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // Without a final newline, end is text.size() and start lands one past it, which ends the
    // loop. With one, start equals the size, so no empty last line is added.
    start = end + 1;
  }
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<long>(count));
  return lines;
}

std::optional<std::string> rendering_from_log(std::string_view log) {
  constexpr std::string_view kMark = "tarnwick: rendering ";
  std::optional<std::string> found;
  for (auto at = log.find(kMark); at != std::string_view::npos; at = log.find(kMark, at)) {
    // Stepping past the mark makes the next search begin after it; otherwise the same mark would
    // be found forever.
    at += kMark.size();
    const auto end = log.find('\n', at);
    auto line = log.substr(at, end == std::string_view::npos ? log.size() - at : end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    found = found ? *found + "; " + std::string(line) : std::string(line);
  }
  return found;
}

std::optional<std::filesystem::path> current_log_file(const std::filesystem::path& folder,
                                                      long pid) {
  // The leading dash keeps process 42 from matching a name that ends in "-142.log".
  const std::string ending = "-" + std::to_string(pid) + ".log";
  std::optional<std::filesystem::path> newest;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const auto name = entry.path().filename().string();
    // The size check comes before the subtraction below, which would wrap around for a name
    // shorter than the ending.
    if (name.rfind("tarnwick-", 0) != 0 || name.size() < ending.size() ||
        name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
      continue;
    // Names sort in start order.
    if (!newest || name > newest->filename().string()) newest = entry.path();
  }
  return newest;
}

std::string diagnostic_text(const DiagnosticFacts& facts, const PersonalFacts& who) {
  std::string text;
  const auto line = [&text](std::string_view label, std::string_view value) {
    text.append(label).append(": ").append(value.empty() ? "?" : value).append("\n");
  };
  text += "== Diagnostic Tarnwick ==\n";
  line("Launcher", facts.version + (facts.build.empty() ? "" : " (" + facts.build + ")"));
  line("Système", facts.operating_system);
  line("Moteur web", facts.web_engine);
  line("Rendu", facts.rendering);
  text += facts.interface_facts;
  if (!facts.interface_facts.empty() && facts.interface_facts.back() != '\n') text += "\n";
  text += "== Journal (" + std::to_string(facts.log_tail.size()) + " dernières lignes) ==\n";
  for (const auto& entry : facts.log_tail) text.append(entry).append("\n");
  return redact_personal(text, who);
}

}  // namespace tarnwick
