#pragma once
// Linux only: implemented by linux/gl_probe.cpp for the WebKitGTK window; the start-up
// assembly starts the probe early.
//
// Whether the web view should composite through GL on this machine. Software GL (llvmpipe,
// softpipe, SwiftShader) composites slower and heavier than WebKit's own CPU painting.

#include <optional>
#include <string>

namespace tarnwick::platform {

struct RenderingMode {
  bool compositing = true;
  std::string
      reason;  // "llvmpipe (LLVM 15.0.6, 256 bits)", "no usable GL", "TARNWICK_COMPOSITING=off"
};

// Starts finding out the GL renderer, beside whatever the caller does next. Call it before the
// process has any other thread (it forks). Nothing to do when TARNWICK_COMPOSITING decides.
void start_rendering_mode_probe();

// The mode TARNWICK_COMPOSITING=on|off forces, when it is set to one of those.
std::optional<RenderingMode> forced_rendering_mode();

// TARNWICK_COMPOSITING=on|off decides when set; otherwise the GL renderer's name does (the
// started probe's answer, waited for here; a probe of its own when none was started).
RenderingMode choose_rendering_mode();

// True for the renderer names of software rasterisers.
bool is_software_renderer(const std::string& renderer);

}  // namespace tarnwick::platform
