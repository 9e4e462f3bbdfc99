/*
 * Ties each handler to its contract declaration and holds arguments and results to the types
 * declared there. Registration throws on a mismatch, while the run-time checks return a Status
 * whose text names the command. Entries point into the caller's contract, so its elements must not
 * move or be removed once a handler has been added.
 */
#include "bridge/command_registry.hpp"

#include <algorithm>
#include <stdexcept>

namespace tarnwick {

CommandRegistry::CommandRegistry(const Contract& contract) : contract_(contract) {}

void CommandRegistry::add(CommandSpec spec) {
  if (!spec.run && !spec.run_async) throw std::logic_error("command " + spec.name + " has no body");
  const auto declared = std::find_if(contract_.begin(), contract_.end(),
                                     [&](const DeclaredCommand& c) { return c.name == spec.name; });
  if (declared == contract_.end()) {
    throw std::logic_error("command " + spec.name +
                           " has a handler but is not declared in src/bridge/commands.json");
  }
  // Copied first because the spec is moved into the entry below, and the duplicate message still
  // needs the name. On a duplicate, emplace leaves the first handler in place.
  auto name = spec.name;
  if (!commands_.emplace(name, Entry{&*declared, std::move(spec)}).second) {
    throw std::logic_error("command " + name + " registered twice");
  }
}

const CommandRegistry::Entry* CommandRegistry::find(std::string_view name) const {
  // The map's transparent std::less<> lets a string_view be looked up without building a string.
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
}

std::vector<std::string> CommandRegistry::unimplemented() const {
  std::vector<std::string> missing;
  for (const auto& declared : contract_) {
    if (!contains(declared.name)) missing.push_back(declared.name);
  }
  return missing;
}

namespace {

std::string refusal(const DeclaredCommand& spec, const std::string& arg, const std::string& why) {
  return "invalid argument `" + arg + "` for command `" + spec.name + "`: " + why;
}

}  // namespace

Status check_arguments(const DeclaredCommand& spec, const Json& args) {
  if (!args.is_object()) {
    return Status::fail("invalid arguments for command `" + spec.name +
                        "`: expected an object of named arguments, found " + json_kind(args));
  }
  for (const auto& arg : spec.args) {
    auto it = args.find(arg.name);
    // An optional argument given as null counts as left out, as JavaScript's undefined does.
    if (it == args.end() || (arg.optional && it->is_null())) {
      if (arg.optional) continue;
      return Status::fail(refusal(spec, arg.name, "missing required argument"));
    }
    // A required argument given as null gets this far, so its declared check decides. A check
    // returns the reason for refusal, or nothing when the value fits; the first refusal ends the
    // loop.
    if (auto why = arg.check(*it)) return Status::fail(refusal(spec, arg.name, *why));
  }
  return ok_status();
}

Status check_result(const DeclaredCommand& command, const Json& value) {
  if (auto why = command.result(value)) {
    return Status::fail("the host's answer to `" + command.name +
                        "` does not have its declared type: " + *why);
  }
  return ok_status();
}

std::string permission_refusal(std::string_view command, std::string_view permission_set) {
  return "Command " + std::string(command) + " is not allowed by the permission set \"" +
         std::string(permission_set) + "\"";
}

}  // namespace tarnwick
