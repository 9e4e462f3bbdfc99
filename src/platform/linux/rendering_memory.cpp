#include "platform/rendering_memory.hpp"

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/atomic_file.hpp"
#include "platform/launcher_variables.hpp"
#include "platform/rendering_fallback.hpp"
#include "platform/user_folders.hpp"

namespace tarnwick::platform {

namespace {

constexpr std::string_view kWithCompositing = "with compositing";
constexpr std::string_view kWithoutCompositing = "without compositing";
constexpr std::string_view kRenderer = "renderer ";
constexpr std::size_t kLongestRenderer = 200;

// A renderer's name is the driver's text: one line of printable characters in the file and the
// log, whatever the driver said.
std::string printable(std::string_view text) {
  std::string line;
  for (char c : text.substr(0, kLongestRenderer)) {
    const auto byte = static_cast<unsigned char>(c);
    line += (byte < 0x20 || byte == 0x7f) ? ' ' : c;
  }
  return line;
}

// What this start decided before any thread.
struct Start {
  std::optional<std::filesystem::path> file;
  std::optional<RenderingMode> remembered;  // set only for a remembered mode without compositing
};
Start& this_start() {
  static Start start;
  return start;
}

// Beside the window's start: the file is flushed to the disk before it replaces the last one.
void remember_later(std::optional<std::filesystem::path> file,
                    std::function<RenderingMode()> mode) {
  if (!file) return;
  std::thread([file = std::move(*file), mode = std::move(mode)] {
    if (auto kept = remember_rendering_mode(file, mode()); !kept)
      std::fprintf(stderr, "tarnwick: %s\n", kept.error().c_str());
  }).detach();
}

}  // namespace

std::optional<std::filesystem::path> rendering_mode_file(std::string_view app_id,
                                                         const Environment& env) {
  const auto cache = user_folder(UserFolder::Cache, env);
  if (!cache) return std::nullopt;
  return path_from_utf8(*cache) / path_from_utf8(app_id) / "rendering-mode";
}

std::optional<RenderingMode> read_rendering_mode(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // Only the one choice: nothing else from the file decides anything.
  RenderingMode mode;
  if (line == kWithCompositing) {
    mode.compositing = true;
  } else if (line == kWithoutCompositing) {
    mode.compositing = false;
  } else {
    return std::nullopt;
  }
  if (std::getline(in, line) && line.starts_with(kRenderer))
    mode.reason = printable(std::string_view(line).substr(kRenderer.size()));
  return mode;
}

Status remember_rendering_mode(const std::filesystem::path& file, const RenderingMode& mode) {
  const std::string text = std::string(mode.compositing ? kWithCompositing : kWithoutCompositing) +
                           "\n" + std::string(kRenderer) + printable(mode.reason) + "\n";
  return write_file_atomically(file, text, AtomicWrite{"rendering mode", 0600});
}

void prepare_rendering(std::string_view app_id, const Environment& env) {
  Start start;
  start.file = rendering_mode_file(app_id, env);
  const std::optional<RenderingMode> forced = forced_rendering_mode();
  if (!forced && start.file) {
    auto remembered = read_rendering_mode(*start.file);
    if (remembered && !remembered->compositing) start.remembered = std::move(remembered);
  }
  const bool without_compositing = forced ? !forced->compositing : start.remembered.has_value();
  if (without_compositing) {
    if (!env.get(kFallbackVariable)) set_launcher_variable(kFallbackVariable, kFallbackValue);
    if (!env.get(kToolkitGlVariable)) set_launcher_variable(kToolkitGlVariable, kToolkitGlDisabled);
  }
  this_start() = std::move(start);
}

RenderingMode window_rendering_mode() {
  if (auto forced = forced_rendering_mode()) return *forced;
  const Start& start = this_start();
  if (!start.remembered) {
    RenderingMode probed = choose_rendering_mode();
    remember_later(start.file, [probed]() mutable { return std::move(probed); });
    return probed;
  }
  // The probe's answer is for the next start: this one already started without GL.
  remember_later(start.file, choose_rendering_mode);
  RenderingMode mode = *start.remembered;
  const std::string renderer = mode.reason.empty() ? "" : mode.reason + ", ";
  mode.reason = renderer + "remembered in " + start.file->string() + " from the last start";
  return mode;
}

}  // namespace tarnwick::platform
