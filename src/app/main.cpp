// The launcher's executable: the host's assembly with the game and update concerns
// plugged in. Everything else lives in the libraries.
#include <cstdio>
#include <string>

#include "game/game_commands.hpp"
#include "lib/application.hpp"
#include "lib/identity.hpp"
#include "platform/app_identity.hpp"
#include "update/commands.hpp"

int main(int argc, char** argv) {
  if (auto err = tarnwick::platform::set_application_identity(std::string(tarnwick::kBundleId)))
    std::fprintf(stderr, "tarnwick: %s; the taskbar may not group the window with its shortcut\n",
                 err->c_str());
  tarnwick::ApplicationHooks hooks;
  hooks.update_commands = [](tarnwick::EventSink& events, std::stop_token closing) {
    return tarnwick::update::register_update_commands(std::string(tarnwick::kVersion), events,
                                                      std::move(closing));
  };
  hooks.game_commands = [] { return tarnwick::game::game_commands(); };
  hooks.startup_step = [] { tarnwick::game::run_start_menu_step(); };
  return tarnwick::run_application(argc, argv, hooks);
}
