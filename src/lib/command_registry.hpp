#pragma once
// The table of host commands. Every concern adds its CommandSpecs at start-up, before the
// dispatcher serves the first message; afterwards the table is read-only.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "lib/command.hpp"

namespace tarnwick {

class CommandRegistry {
 public:
  // Throws std::logic_error for a second command of the same name or one without a body:
  // both are programming errors caught by the first start.
  void add(CommandSpec spec);
  const CommandSpec* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }

 private:
  std::map<std::string, CommandSpec, std::less<>> commands_;
};

// The message refusing `args` for the command, or nothing when every argument is present (or
// optional) and of its JSON type. Arguments the command does not name are ignored.
std::optional<std::string> check_arguments(const CommandSpec& spec, const Json& args);

// The refusal for an operation outside the permission set.
std::string permission_refusal(std::string_view command, std::string_view permission_set);

}  // namespace tarnwick
