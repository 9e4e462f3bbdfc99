#pragma once
// The declared host commands: what each one takes, which permission it needs and what it
// settles with, as src/bridge/commands.json says. The registry accepts a handler only for a
// declared command; the dispatcher checks a call's arguments against the declaration before
// it runs and the answer against its declared result before it goes back.

#include <string>
#include <vector>

#include "bridge/json_shape.hpp"

namespace tarnwick {

struct ArgSpec {
  std::string name;
  ShapeCheck check;
  bool optional = false;
};

struct DeclaredCommand {
  std::string name;
  std::string permission;
  std::vector<ArgSpec> args;
  ShapeCheck result;
};

using Contract = std::vector<DeclaredCommand>;

// The launcher's commands, generated from commands.json at build time.
const Contract& host_contract();

}  // namespace tarnwick
