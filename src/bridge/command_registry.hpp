#pragma once
// The table of host commands: each declared command of the contract with the handler that
// implements it. Every concern adds its CommandSpecs at start-up, before the dispatcher serves
// the first message; afterwards the table is read-only.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/command.hpp"
#include "bridge/contract.hpp"

namespace tarnwick {

class CommandRegistry {
 public:
  struct Entry {
    const DeclaredCommand* declared;
    CommandSpec handler;
  };

  // `contract` outlives the registry.
  explicit CommandRegistry(const Contract& contract);

  // Throws std::logic_error for a command the contract does not declare, a second handler of
  // the same name or one without a body: programming errors the contract test catches.
  void add(CommandSpec spec);
  const Entry* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  // The declared commands nobody implements, in the contract's order.
  std::vector<std::string> unimplemented() const;

 private:
  const Contract& contract_;
  std::map<std::string, Entry, std::less<>> commands_;
};

// Fails with the message refusing `args` for the command unless every argument is present (or
// optional) and of its JSON type. Arguments the command does not name are ignored.
Status check_arguments(const DeclaredCommand& command, const Json& args);

// Fails, saying where, unless `value` has the command's declared result type. The dispatcher
// holds every answer to it, so a handler that drifts from the contract fails the host's suites
// instead of handing the page a value its types do not describe.
Status check_result(const DeclaredCommand& command, const Json& value);

// The refusal for an operation outside the permission set.
std::string permission_refusal(std::string_view command, std::string_view permission_set);

}  // namespace tarnwick
