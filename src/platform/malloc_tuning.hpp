#pragma once
// Linux only: implemented by linux/malloc_tuning.cpp; the start-up applies it before any thread
// exists and before the web view starts its processes.
//
// glibc's malloc raises its mmap threshold each time a large block is freed (up to 32 MiB), after
// which blocks of that size come from the heap and their pages stay with the process once freed.
// The web process's media pipeline (GStreamer's registry and the intro clip's buffers), its fonts
// and its painting leave several MiB that way for the whole session. Holding the threshold at
// glibc's own starting value keeps large blocks in mappings of their own, unmapped when freed,
// and the heap's free top is given back past the same size. WebKit's processes inherit the
// environment, so GLIBC_TUNABLES reaches them as they start; the host's allocator has already
// read its environment and is set through mallopt. A tunable the user set keeps the user's value.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.hpp"

namespace tarnwick::platform {

inline constexpr char kMallocTunablesVariable[] = "GLIBC_TUNABLES";

// The GLIBC_TUNABLES value for the processes started from here: the user's own entries as they
// are, then the launcher's for each tunable the user's do not name.
std::string malloc_tunables(std::optional<std::string_view> own);

// Puts that value in the environment and sets the host's own allocator alike, leaving alone each
// tunable the user named.
void apply_malloc_tuning(const Environment& env);

inline constexpr char kOptimizingCompilerVariable[] = "JSC_useDFGJIT";

// JavaScriptCore's optimizing compilers (DFG, and FTL above it) keep the code they made and their
// profiling data for the whole session: about 4 MiB of the web process on the hub, for an interface
// whose scripts run in short bursts that its first compiler serves as fast. Off for the web view's
// processes unless the user set the variable.
void apply_script_engine_tuning(const Environment& env);

// The environment, as NAME=value texts, for the programs the launcher starts that are not the web
// view's (the game, the browser): GLIBC_TUNABLES as the user had it, or absent, so they start as
// they would without the launcher. The variables the launcher set for itself alone
// (platform/launcher_variables.hpp, JSC_useDFGJIT among them) are left out.
std::vector<std::string> environment_for_other_programs();

}  // namespace tarnwick::platform
