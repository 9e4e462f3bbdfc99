/*
 * Assembles the --help text, taking the version, the bundle id and the number of logs kept from
 * shared constants so that the text follows them.
 */
#include "startup/usage.hpp"

#include "platform/identity.hpp"
#include "logging/log_files.hpp"

namespace tarnwick {

// Adjacent literals join at compile time, which lets the preprocessor blocks add or drop whole
// lines inside one return expression. Each branch of the last block ends the statement with its
// own semicolon.
std::string usage_text() {
  return "Usage: tarnwick [LINK]\n"
         "       tarnwick --version | --help\n"
         "\n"
         "Opens the Tarnwick launcher (" +
         std::string(kVersion) +
         "). A second start hands its LINK to the\n"
         "launcher already running and ends.\n"
         "\n"
         "  LINK               a tarnwick:// or tarnwick-rp:// link (payment, linking)\n"
         "  --version          print the version and end\n"
         "  --help             print this help and end\n"
#ifdef TARNWICK_TEST_MACHINERY
         "  --automation       let WebKitWebDriver drive the window (tests), no lock\n"
         "  --single-instance  with --automation, keep the single-instance lock\n"
#endif
         "\n"
         "Logs: one file per start, the last " +
         std::to_string(kLogFilesKept) +
         " kept, in\n"
#ifdef _WIN32
         "  %LOCALAPPDATA%\\" +
         std::string(kBundleId) + "\\logs\n";
#else
         "  $XDG_STATE_HOME/" +
         std::string(kBundleId) + "/logs (default ~/.local/state/...)\n";
#endif
}

}  // namespace tarnwick
