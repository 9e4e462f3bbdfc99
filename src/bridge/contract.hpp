#pragma once
// The declared host commands: what each one takes and which permission it needs, as
// src/bridge/commands.json says. The registry accepts a handler only for a declared command,
// and the dispatcher checks a call's arguments against the declaration before it runs.

#include <string>
#include <vector>

namespace tarnwick {

// JSON type an argument must have; checked by the dispatcher before the command runs.
enum class ArgType { String, StringArray, Boolean, Number, Object, Any };

struct ArgSpec {
  std::string name;
  ArgType type;
  bool optional = false;
};

struct DeclaredCommand {
  std::string name;
  std::string permission;
  std::vector<ArgSpec> args;
};

using Contract = std::vector<DeclaredCommand>;

// The launcher's commands, generated from commands.json at build time.
const Contract& host_contract();

}  // namespace tarnwick
