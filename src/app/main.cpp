// The launcher's executable: the host's assembly with every component's commands and the
// game's start-up step. Everything else lives in the libraries.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "startup/command_providers.hpp"
#include "game/game_commands.hpp"
#include "startup/application.hpp"
#include "platform/identity.hpp"
#include "platform/app_identity.hpp"

int main(int argc, char** argv) {
#ifdef TARNWICK_TEST_MACHINERY
  // Test builds of one version can be made to end before anything starts, as a release that
  // cannot start would, so that the update's rollback can be tried.
  if (const char* broken = std::getenv("TARNWICK_TEST_EXIT_AT_START");
      broken && std::string_view(broken) == tarnwick::kVersion)
    return 70;
#endif
  if (auto set = tarnwick::platform::set_application_identity(std::string(tarnwick::kBundleId));
      !set)
    std::fprintf(stderr, "tarnwick: %s; the taskbar may not group the window with its shortcut\n",
                 set.error().c_str());
  tarnwick::ApplicationParts parts;
  parts.commands = tarnwick::launcher_command_providers();
  parts.startup_step = [] { tarnwick::game::run_start_menu_step(); };
  return tarnwick::run_application(argc, argv, parts);
}
