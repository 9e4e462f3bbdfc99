#pragma once
// Linux only: implemented by linux/rendering_fallback.cpp for WebKitGTK; the start-up assembly
// applies it and the session log reports the failures it reacts to.
//
// When the web view's graphics cannot start on this machine (its web process cannot create
// its EGL display, or the DMA-BUF renderer cannot build a framebuffer: reported on NVIDIA's
// drivers and some Wayland compositors, where WebKitGTK's window stays blank), the launcher
// starts again once with the renderer WebKitGTK documents as the fallback,
// WEBKIT_DISABLE_DMABUF_RENDERER=1, and keeps that choice for the next starts in a file of its
// own state folder: $XDG_STATE_HOME/<app id>/rendering-fallback. Deleting the file tries the
// default renderer again.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.hpp"
#include "platform/result.hpp"

namespace tarnwick::platform {

inline constexpr char kFallbackVariable[] = "WEBKIT_DISABLE_DMABUF_RENDERER";
inline constexpr char kFallbackValue[] = "1";

// When a line of the process's output (the web process writes on the same stream) says that
// the web view's graphics failed to start: that message, from its first word to the line's
// end. The launcher's own lines ("tarnwick: ...") never count, though they may quote one.
std::optional<std::string_view> graphics_failure(std::string_view line);

// The file that remembers the choice; nothing when the environment names no state folder.
std::optional<std::filesystem::path> rendering_fallback_file(std::string_view app_id,
                                                             const Environment& env);

// What the file says: the reason and the time the fallback was chosen, when it holds it.
struct RememberedFallback {
  std::string chosen_at;  // "2027-01-01T18:30:00Z"
  std::string reason;     // the line that showed the failure
};
std::optional<RememberedFallback> read_rendering_fallback(const std::filesystem::path& file);

// Writes the choice, with `reason` and the time.
Status remember_rendering_fallback(const std::filesystem::path& file, std::string_view reason);

// At start, before any thread: puts the remembered fallback into this process's environment,
// unless the user set the variable already (their value wins). Gives the line for the log.
std::optional<std::string> apply_remembered_rendering_fallback(std::string_view app_id,
                                                               const Environment& env);

// After `reason` showed the graphics failing: once, when this start did not already run with
// the fallback, remembers it, runs `before_exec` (the lock, the settings, the log) and starts
// `argv` again in place with the fallback set. Returns only when it does not start again,
// having said why on the standard error.
void start_again_with_rendering_fallback(std::string_view app_id, const Environment& env,
                                         std::string_view reason,
                                         const std::vector<std::string>& argv,
                                         const std::function<void()>& before_exec);

}  // namespace tarnwick::platform
