/*
 * Wraps the queries and the launch of a Game as four command specs: each body reads its JSON
 * arguments, calls the Game and turns the outcome back into a CommandResult. The overload without
 * arguments and the start-menu step share one Game built on the system's interfaces.
 */
#include "game/game_commands.hpp"

namespace tarnwick::game {

std::vector<CommandSpec> game_commands(const Game& game) {
  auto on_worker = [](std::string name, std::function<CommandResult(const Json&)> run) {
    CommandSpec spec;
    spec.name = std::move(name);
    spec.thread = CommandThread::GameWorker;
    spec.run = std::move(run);
    return spec;
  };
  // The arguments are declared in commands.json; the dispatcher checks their names and types
  // before a body runs.
  return {
      on_worker("find_nanos_world",
                [&game](const Json&) {
                  const auto folder = game.find();
                  // Finding no folder is a successful answer holding null, so the caller can tell
                  // it from a rejected command.
                  return CommandResult::ok(folder ? Json(*folder) : Json(nullptr));
                }),
      on_worker("check_nanos_world",
                [&game](const Json& args) {
                  return CommandResult::ok(game.check(args.at("folderPath").get<std::string>()));
                }),
      on_worker("launch_nanos_world",
                [&game](const Json& args) {
                  const auto launched =
                      game.launch(args.at("folderPath").get<std::string>(),
                                  args.at("args").get<std::vector<std::string>>());
                  return launched ? CommandResult::ok(nullptr)
                                  : CommandResult::fail(launched.error());
                }),
      on_worker("is_nanos_world_running",
                [&game](const Json&) { return CommandResult::ok(game.is_running()); }),
  };
}

namespace {

const Game& this_machine() {
  // Built on the first call and kept until the program exits, which gives the reference captured
  // by the command bodies the lifetime it needs.
  static const Game game(native_game_flavor(), platform::system_filesystem(),
                         platform::system_environment(), platform::system_processes());
  return game;
}

}  // namespace

std::vector<CommandSpec> game_commands() { return game_commands(this_machine()); }

void run_start_menu_step() { this_machine().ensure_start_menu_entry(); }

}  // namespace tarnwick::game
