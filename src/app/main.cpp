// The launcher's executable: the host's assembly with the game and update concerns
// plugged in. Everything else lives in the libraries.
#include <string>

#include "game/game_commands.hpp"
#include "lib/application.hpp"
#include "lib/identity.hpp"
#include "platform/app_identity.hpp"
#include "update/commands.hpp"

int main(int argc, char** argv) {
  tarnwick::platform::set_application_identity(std::string(tarnwick::kBundleId));
  tarnwick::ApplicationHooks hooks;
  hooks.update_commands = [](tarnwick::EventSink& events, std::stop_token closing) {
    return tarnwick::update::register_update_commands(std::string(tarnwick::kVersion), events, std::move(closing));
  };
  hooks.game_commands = [] { return tarnwick::game::game_commands(); };
  hooks.startup_step = [] { tarnwick::game::run_start_menu_step(); };
  return tarnwick::run_application(argc, argv, hooks);
}
