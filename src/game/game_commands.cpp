#include "game/game_commands.hpp"

namespace tarnwick::game {

std::vector<CommandSpec> game_commands(const Game& game) {
  auto on_worker = [](std::string name, std::vector<ArgSpec> args,
                      std::function<CommandResult(const Json&)> run) {
    CommandSpec spec;
    spec.name = std::move(name);
    spec.args = std::move(args);
    spec.thread = CommandThread::GameWorker;
    spec.run = std::move(run);
    return spec;
  };
  // Argument names and types are checked by the dispatcher before a body runs.
  return {
      on_worker("find_nanos_world", {},
                [&game](const Json&) {
                  const auto folder = game.find();
                  return CommandResult::ok(folder ? Json(*folder) : Json(nullptr));
                }),
      on_worker("check_nanos_world", {{"folderPath", ArgType::String}},
                [&game](const Json& args) {
                  return CommandResult::ok(game.check(args.at("folderPath").get<std::string>()));
                }),
      on_worker("launch_nanos_world",
                {{"folderPath", ArgType::String}, {"args", ArgType::StringArray}},
                [&game](const Json& args) {
                  const auto error = game.launch(args.at("folderPath").get<std::string>(),
                                                 args.at("args").get<std::vector<std::string>>());
                  return error ? CommandResult::error(*error) : CommandResult::ok();
                }),
      on_worker("is_nanos_world_running", {},
                [&game](const Json&) { return CommandResult::ok(game.is_running()); }),
  };
}

namespace {

const Game& this_machine() {
  static const Game game(native_game_flavor(), platform::system_filesystem(),
                         platform::system_environment(), platform::system_processes());
  return game;
}

}  // namespace

std::vector<CommandSpec> game_commands() { return game_commands(this_machine()); }

void run_start_menu_step() { this_machine().ensure_start_menu_entry(); }

}  // namespace tarnwick::game
