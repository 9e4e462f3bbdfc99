/*
 * Tries the registry against a small contract of its own: a handler is taken only if its name is
 * declared, not yet registered and comes with a body, and find() then gives the declaration with
 * it. Each refusal is a std::logic_error, told apart by a piece of its text.
 */
#include "bridge/command_registry.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tarnwick {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

Mismatch a_string(const Json& value) {
  return value.is_string() ? std::nullopt : expected_shape("a string", value);
}

const Contract kContract = {
    {"store_get", "store", {{"key", a_string}}, a_string},
    {"app_get_version", "app", {}, a_string},
};

CommandSpec handler(std::string name) {
  CommandSpec spec;
  spec.name = std::move(name);
  spec.run = [](const Json&) { return CommandResult::ok(nullptr); };
  return spec;
}

TEST(CommandRegistry, TakesHandlersOnlyForDeclaredCommandsOnceEachWithABody) {
  CommandRegistry registry(kContract);
  registry.add(handler("store_get"));
  ASSERT_NE(registry.find("store_get"), nullptr);
  EXPECT_EQ(registry.find("store_get")->declared->args[0].name, "key");

  struct Case {
    CommandSpec spec;
    const char* why;
  };
  CommandSpec bodiless;
  bodiless.name = "app_get_version";
  // store_get counts as a duplicate only because of the add above. The bodiless spec uses a
  // declared name that is still free, so the missing body is all that is wrong with it.
  const Case refused[] = {
      {handler("store_set"), "not declared in src/bridge/commands.json"},
      {handler("store_get"), "registered twice"},
      {bodiless, "has no body"},
  };
  for (const auto& c : refused) {
    try {
      registry.add(c.spec);
      ADD_FAILURE() << c.spec.name << " was accepted";
    } catch (const std::logic_error& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.why));
    }
  }
  EXPECT_EQ(registry.find("store_set"), nullptr);
}

TEST(CommandRegistry, NamesTheDeclaredCommandsNobodyImplements) {
  CommandRegistry registry(kContract);
  // ElementsAre fixes the order too: it is the contract's, as an alphabetical list would begin
  // with app_get_version.
  EXPECT_THAT(registry.unimplemented(), ElementsAre("store_get", "app_get_version"));
  registry.add(handler("app_get_version"));
  EXPECT_THAT(registry.unimplemented(), ElementsAre("store_get"));
}

}  // namespace
}  // namespace tarnwick
