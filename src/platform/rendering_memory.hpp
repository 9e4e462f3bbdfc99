#pragma once
// Linux only: implemented by linux/rendering_memory.cpp; the start-up assembly prepares it before
// any thread exists, the WebKitGTK window takes its mode from it.
//
// The GL probe's answer (platform/gl_probe.hpp) comes only after a GL driver has started, and a
// start that paints without compositing would still pay for GL it never uses: GDK sets up its GLX
// visuals at gtk_init (Mesa and LLVM loaded), in the host and again in the web process, which
// starts GTK too, and WebKit's DMA-BUF renderer its EGL display when the web context is made. So
// the probe's answer is kept for the next start in $XDG_CACHE_HOME/<app id>/rendering-mode. A start
// whose remembered mode is without compositing (or forced so by TARNWICK_COMPOSITING=off) starts
// with GDK_GL=disable and WebKitGTK's shared-memory renderer, for the host and its web view's
// processes only (the programs the launcher starts do not inherit them), and its window takes that
// mode at once. The probe still runs and its answer replaces the file, so a machine whose graphics
// changed is right again at its next start. No file, or a remembered compositing: the window waits
// for the probe.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/environment.hpp"
#include "platform/gl_probe.hpp"
#include "platform/result.hpp"

namespace tarnwick::platform {

inline constexpr char kToolkitGlVariable[] = "GDK_GL";
inline constexpr char kToolkitGlDisabled[] = "disable";

// The file that remembers the mode; nothing when the environment names no cache folder.
std::optional<std::filesystem::path> rendering_mode_file(std::string_view app_id,
                                                         const Environment& env);

// The mode the file holds, its reason the renderer's name; nothing for a missing or damaged file.
std::optional<RenderingMode> read_rendering_mode(const std::filesystem::path& file);

// Writes `mode` (whether it composites, and its reason) over the file.
Status remember_rendering_mode(const std::filesystem::path& file, const RenderingMode& mode);

// At start, before any thread and before gtk_init: reads the remembered mode and, when this start
// will render without compositing, sets GDK_GL=disable and WEBKIT_DISABLE_DMABUF_RENDERER=1, each
// only where the environment has no value of its own (the user's, or the rendering fallback's).
void prepare_rendering(std::string_view app_id, const Environment& env);

// The window's mode. Forced by TARNWICK_COMPOSITING; the remembered one without compositing at
// once, the probe's answer replacing the file from a thread of its own; otherwise the probe's
// answer, waited for and remembered.
RenderingMode window_rendering_mode();

}  // namespace tarnwick::platform
