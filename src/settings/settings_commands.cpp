/*
 * Turns three named commands into calls on the settings store. Each handler asks SettingsAccess
 * for the store when it runs, returns the opening error if there is none, and otherwise passes on
 * the outcome of one get, set or remove. Building the list opens nothing.
 */
#include "settings/settings_commands.hpp"

#include <string>

namespace tarnwick::settings {

std::vector<CommandSpec> store_commands(SettingsAccess& settings) {
  std::vector<CommandSpec> specs(3);
  specs[0].name = "store_get";
  specs[0].thread = CommandThread::StoreWorker;
  // The handlers hold settings by reference, so it must outlive the returned specs.
  specs[0].run = [&settings](const Json& args) {
    auto opened = settings.store();
    if (!opened) return CommandResult::fail(opened.error());
    auto value = (*opened)->get(args["key"].get<std::string>());
    // A stored null gives found true with a null value.
    if (!value) return CommandResult::ok(Json{{"found", false}});
    return CommandResult::ok(Json{{"found", true}, {"value", *value}});
  };
  specs[1].name = "store_set";
  specs[1].thread = CommandThread::StoreWorker;
  specs[1].run = [&settings](const Json& args) {
    auto opened = settings.store();
    if (!opened) return CommandResult::fail(opened.error());
    auto saved = (*opened)->set(args["key"].get<std::string>(), args["value"]);
    return saved ? CommandResult::ok(nullptr) : CommandResult::fail(saved.error());
  };
  specs[2].name = "store_delete";
  specs[2].thread = CommandThread::StoreWorker;
  specs[2].run = [&settings](const Json& args) {
    auto opened = settings.store();
    if (!opened) return CommandResult::fail(opened.error());
    auto saved = (*opened)->remove(args["key"].get<std::string>());
    return saved ? CommandResult::ok(nullptr) : CommandResult::fail(saved.error());
  };
  return specs;
}

}  // namespace tarnwick::settings
