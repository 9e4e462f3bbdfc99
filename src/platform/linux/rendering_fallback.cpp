/*
 * Recognises graphics failures in the web view's output and moves the launcher to another
 * WebKitGTK renderer setting, now and at later starts. After a failure, the choice is written to a
 * file in the state folder, the environment variable is set and the process image is replaced. A
 * later start reads that file and sets the variable again, unless the user has given it a
 * different value. The variable is also the guard against a restart loop: when it is already set,
 * a failure is only reported.
 */
#include "platform/rendering_fallback.hpp"

#include <array>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/atomic_file.hpp"
#include "platform/process_restart.hpp"
#include "platform/user_folders.hpp"

namespace tarnwick::platform {

namespace {

// What WebKitGTK's web process writes before it aborts or leaves the window blank.
constexpr std::array<std::string_view, 2> kFailureMessages = {
    "Could not create default EGL display",
    "AcceleratedSurfaceDMABuf was unable to construct a complete framebuffer",
};

// The file's first line must equal this text exactly; the two prefixes below mark the optional
// lines after it.
constexpr std::string_view kChoiceLine = "WEBKIT_DISABLE_DMABUF_RENDERER=1";
constexpr std::string_view kChosenAt = "chosen-at ";
constexpr std::string_view kReason = "reason ";

std::string utc_now() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char when[32];
  std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
  return when;
}

// One line of text: a reason read from a process's output may carry anything.
std::string one_line(std::string_view text) {
  // A line break inside a reason would start a new line in the state file, and one followed by
  // "chosen-at " would be read back as the time. Text beyond 300 bytes is cut.
  std::string line;
  for (char c : text.substr(0, 300)) line += (c == '\n' || c == '\r') ? ' ' : c;
  return line;
}

}  // namespace

std::optional<std::string_view> graphics_failure(std::string_view line) {
  for (std::string_view message : kFailureMessages) {
    const auto at = line.find(message);
    if (at == std::string_view::npos) continue;
    // The launcher's own notes quote the failure after "tarnwick: ", so they would otherwise count
    // as a new failure. Only the text before the message is searched.
    if (line.substr(0, at).find("tarnwick: ") != std::string_view::npos) return std::nullopt;
    // The result points into the caller's line and is valid only as long as those bytes are.
    // Anything before the message, such as a time stamp, is left out.
    return line.substr(at);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> rendering_fallback_file(std::string_view app_id,
                                                             const Environment& env) {
  const auto state = user_folder(UserFolder::State, env);
  if (!state) return std::nullopt;
  return path_from_utf8(*state) / path_from_utf8(app_id) / "rendering-fallback";
}

// A missing file, an empty one and one with another first line all give nullopt. Unknown later
// lines are skipped, and of repeated ones the last wins.
std::optional<RememberedFallback> read_rendering_fallback(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  // Only the one choice this file may hold: nothing else from it reaches the environment.
  if (!std::getline(in, line) || line != kChoiceLine) return std::nullopt;
  RememberedFallback remembered;
  while (std::getline(in, line)) {
    if (line.rfind(kChosenAt, 0) == 0) remembered.chosen_at = line.substr(kChosenAt.size());
    if (line.rfind(kReason, 0) == 0) remembered.reason = line.substr(kReason.size());
  }
  return remembered;
}

Status remember_rendering_fallback(const std::filesystem::path& file, std::string_view reason) {
  std::ostringstream text;
  // The choice has to come first, because read_rendering_fallback rejects the file on any other
  // first line.
  text << kChoiceLine << '\n'
       << kChosenAt << utc_now() << '\n'
       << kReason << one_line(reason) << '\n';
  return write_file_atomically(file, text.str(), AtomicWrite{"rendering choice", 0600});
}

// Returns a note to show, or nullopt when there is no usable file. A note does not prove that the
// fallback was set: a differing user value gives one too.
std::optional<std::string> apply_remembered_rendering_fallback(std::string_view app_id,
                                                               const Environment& env) {
  const auto file = rendering_fallback_file(app_id, env);
  if (!file) return std::nullopt;
  const auto remembered = read_rendering_fallback(*file);
  if (!remembered) return std::nullopt;
  // A user value equal to the fallback passes this test, and setting it again below changes
  // nothing.
  if (const auto own = env.get(kFallbackVariable); own && *own != kFallbackValue)
    return "tarnwick: " + std::string(kFallbackVariable) + "=" + *own +
           " set by the environment; the remembered fallback in " + file->string() +
           " is left aside";
  ::setenv(kFallbackVariable, kFallbackValue, 1);
  return "tarnwick: rendering with " + std::string(kChoiceLine) + ", remembered in " +
         file->string() + " since " + remembered->chosen_at +
         " (the web view's graphics failed: " + remembered->reason +
         "); delete that file to try the default renderer again";
}

// Does not return when the restart succeeds. Coming back means that the process goes on with the
// failed graphics, and the reason is on stderr.
void start_again_with_rendering_fallback(std::string_view app_id, const Environment& env,
                                         std::string_view reason,
                                         const std::vector<std::string>& argv,
                                         const std::function<void()>& before_exec) {
  const std::string why = one_line(reason);
  // Any value counts here, even "0". A restarted image inherits the variable, so a second failure
  // ends at this point.
  if (const auto own = env.get(kFallbackVariable)) {
    // The fallback (or the user's own choice) failed too: another start would fail the same way.
    std::fprintf(stderr,
                 "tarnwick: the web view's graphics failed with %s=%s as well (%s); not starting "
                 "again\n",
                 kFallbackVariable, own->c_str(), why.c_str());
    return;
  }
  const auto file = rendering_fallback_file(app_id, env);
  if (!file) {
    std::fprintf(stderr,
                 "tarnwick: the web view's graphics failed (%s) and no state folder is set to keep "
                 "the fallback in; not starting again\n",
                 why.c_str());
    return;
  }
  // The choice must be on disk before the restart; if it cannot be kept, the process is not
  // replaced.
  if (auto kept = remember_rendering_fallback(*file, why); !kept) {
    std::fprintf(stderr, "tarnwick: %s; not starting again\n", kept.error().c_str());
    return;
  }
  std::fprintf(stderr,
               "tarnwick: the web view's graphics failed (%s); starting again with %s=%s, the "
               "fallback WebKitGTK documents, kept in %s for the next starts\n",
               why.c_str(), kFallbackVariable, kFallbackValue, file->string().c_str());
  // The next image reads the file as any start does; set here as well so that it does not
  // depend on the file being readable again.
  ::setenv(kFallbackVariable, kFallbackValue, 1);
  // A successful exec runs no destructors or exit handlers, so this is the caller's last chance to
  // finish work. It has already run if the restart then fails.
  before_exec();
  // Control comes back only when the restart failed, so the text is always an error.
  const std::string error = restart_process(argv);
  std::fprintf(stderr, "tarnwick: %s\n", error.c_str());
}

}  // namespace tarnwick::platform
