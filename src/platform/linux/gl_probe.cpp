// Asks EGL for a GLES context once at start and reads its renderer's name. The surfaceless
// platform picks the same render node WebKit would without opening the X connection's
// DRI path, which costs several times more here.
// The probe runs in a child forked at start: it overlaps the toolkit's own start instead of
// delaying the web view, everything the GL driver allocates goes back to the system when the
// child ends, and a driver that crashes only ends the child.
#include "platform/gl_probe.hpp"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tarnwick::platform {

namespace {

bool has_extension(const char* list, const char* name) {
  if (!list) return false;
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(list, name); p; p = std::strstr(p + n, name)) {
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  }
  return false;
}

EGLDisplay open_display() {
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (has_extension(client, "EGL_MESA_platform_surfaceless")) {
    auto get_platform_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (get_platform_display) {
      EGLDisplay d =
          get_platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (d != EGL_NO_DISPLAY) return d;
    }
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

// The GL renderer's name, or empty when no GLES 2 context can be made current.
std::string gl_renderer() {
  EGLDisplay display = open_display();
  if (display == EGL_NO_DISPLAY) return {};
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return {};
  std::string renderer;
  if (eglBindAPI(EGL_OPENGL_ES_API)) {
    const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, config_attributes, &config, 1, &count);
    const bool surfaceless =
        has_extension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context =
        eglCreateContext(display, count > 0 ? config : nullptr, EGL_NO_CONTEXT, context_attributes);
    EGLSurface surface = EGL_NO_SURFACE;
    if (context != EGL_NO_CONTEXT && !surfaceless && count > 0) {
      const EGLint pbuffer_attributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
      surface = eglCreatePbufferSurface(display, config, pbuffer_attributes);
    }
    if (context != EGL_NO_CONTEXT && eglMakeCurrent(display, surface, surface, context)) {
      if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
        renderer = name;
      eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
  }
  eglTerminate(display);
  eglReleaseThread();
  return renderer;
}

// A driver that never answers must not keep the window from opening.
constexpr int kProbeAnswerMs = 5000;

struct Probe {
  pid_t child = -1;
  int answer = -1;  // read end of the pipe the child writes the renderer's name to
};
Probe probe;

const char* forced_mode() {
  const char* forced = std::getenv("TARNWICK_COMPOSITING");
  if (forced && (std::strcmp(forced, "on") == 0 || std::strcmp(forced, "off") == 0)) return forced;
  return nullptr;
}

// The renderer's name as the child wrote it; empty when it ended without one.
std::string probe_answer() {
  std::string renderer;
  char buffer[256];
  for (;;) {
    pollfd ready{probe.answer, POLLIN, 0};
    const int polled = poll(&ready, 1, kProbeAnswerMs);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) {
      kill(probe.child, SIGKILL);
      renderer.clear();
      break;
    }
    const ssize_t n = read(probe.answer, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    renderer.append(buffer, static_cast<size_t>(n));
  }
  close(probe.answer);
  int status = 0;
  while (waitpid(probe.child, &status, 0) < 0 && errno == EINTR) {}
  probe = {};
  // Only a child that ended normally finished its answer.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  return renderer;
}

}  // namespace

void start_rendering_mode_probe() {
  if (probe.child > 0 || forced_mode()) return;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const std::string renderer = gl_renderer();
    const char* p = renderer.data();
    size_t left = renderer.size();
    while (left > 0) {
      const ssize_t n = write(ends[1], p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(1);
      p += n;
      left -= static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return;
  }
  probe = {child, ends[0]};
}

bool is_software_renderer(const std::string& renderer) {
  std::string lower(renderer);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  constexpr std::array<const char*, 4> kSoftware = {"llvmpipe", "softpipe", "swiftshader",
                                                    "software rasterizer"};
  return std::any_of(kSoftware.begin(), kSoftware.end(),
                     [&](const char* name) { return lower.find(name) != std::string::npos; });
}

std::optional<RenderingMode> forced_rendering_mode() {
  const char* forced = forced_mode();
  if (!forced) return std::nullopt;
  return RenderingMode{std::strcmp(forced, "on") == 0,
                       std::string("TARNWICK_COMPOSITING=") + forced};
}

RenderingMode choose_rendering_mode() {
  if (auto forced = forced_rendering_mode()) return *forced;
  start_rendering_mode_probe();
  const std::string renderer = probe.child > 0 ? probe_answer() : std::string();
  if (renderer.empty()) return {false, "no usable GL"};
  return {!is_software_renderer(renderer), renderer};
}

}  // namespace tarnwick::platform
