// The launcher's commands against commands.json: a command declared there and implemented
// nowhere, or a handler for a command it does not declare, fails here rather than at run time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "startup/command_providers.hpp"
#include "bridge/command_registry.hpp"
#include "bridge/contract.hpp"
#include "settings/settings_store.hpp"

namespace tarnwick {
namespace {

struct NoEvents final : EventSink {
  void emit(std::string_view, Json) override {}
};

TEST(CommandContract, EveryDeclaredCommandHasAHandlerAndEveryHandlerIsDeclared) {
  // Nothing runs: building the commands only captures what they will use.
  settings::SettingsAccess settings(std::nullopt, [] { return nullptr; });
  NoEvents events;
  std::stop_source closing;
  HostServices services;
  services.window = [] { return nullptr; };
  services.settings = &settings;
  const CommandContext context{services, events, closing.get_token()};

  CommandRegistry registry(host_contract());
  for (const auto& provide : launcher_command_providers()) {
    for (auto& spec : provide(context)) {
      try {
        registry.add(std::move(spec));
      } catch (const std::logic_error& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
  EXPECT_THAT(registry.unimplemented(), ::testing::IsEmpty())
      << "declared in src/bridge/commands.json, but no provider registers a handler";
}

}  // namespace
}  // namespace tarnwick
