/*
 * Ties each handler to its declaration in the contract and checks call arguments against that
 * declaration. Handlers go in through add(), which throws on a mismatch; afterwards find() looks
 * them up by name and unimplemented() lists the declarations still without one. check_arguments()
 * uses no registry state: it needs only a declaration and the JSON arguments, and returns a
 * refusal as a Status instead of throwing.
 */
#include "bridge/command_registry.hpp"

#include <algorithm>
#include <stdexcept>

namespace tarnwick {

CommandRegistry::CommandRegistry(const Contract& contract) : contract_(contract) {}

void CommandRegistry::add(CommandSpec spec) {
  // One body of either kind is enough; a spec with neither could never settle.
  if (!spec.run && !spec.run_async) throw std::logic_error("command " + spec.name + " has no body");
  const auto declared = std::find_if(contract_.begin(), contract_.end(),
                                     [&](const DeclaredCommand& c) { return c.name == spec.name; });
  if (declared == contract_.end()) {
    throw std::logic_error("command " + spec.name +
                           " has a handler but is not declared in src/bridge/commands.json");
  }
  // Copied first because the next statement moves spec away, while the key and the duplicate
  // message still need the name.
  auto name = spec.name;
  // The entry keeps the address of an element of contract_, so contract_ must not grow or be
  // reordered once handlers are added.
  if (!commands_.emplace(name, Entry{&*declared, std::move(spec)}).second) {
    throw std::logic_error("command " + name + " registered twice");
  }
}

const CommandRegistry::Entry* CommandRegistry::find(std::string_view name) const {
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

bool has_type(const Json& value, ArgType type) {
  switch (type) {
    case ArgType::String:
      return value.is_string();
    case ArgType::Boolean:
      return value.is_boolean();
    case ArgType::Number:
      return value.is_number();
    case ArgType::Object:
      return value.is_object();
    case ArgType::Any:
      return true;
    case ArgType::StringArray:
      // An empty array passes, since no item contradicts the type.
      if (!value.is_array()) return false;
      for (const auto& item : value) {
        if (!item.is_string()) return false;
      }
      return true;
  }
  return false;
}

const char* expected(ArgType type) {
  switch (type) {
    case ArgType::String:
      return "a string";
    case ArgType::Boolean:
      return "a boolean";
    case ArgType::Number:
      return "a number";
    case ArgType::Object:
      return "an object";
    case ArgType::StringArray:
      return "an array of strings";
    case ArgType::Any:
      return "a JSON value";
  }
  return "a JSON value";
}

const char* found(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::object:
      return "an object";
    case Json::value_t::binary:
      return "binary data";
    case Json::value_t::discarded:
      return "nothing";
    // Covers the signed, unsigned and floating-point kinds, which is_number() accepts alike.
    default:
      return "a number";
  }
}

std::string refusal(const DeclaredCommand& spec, const std::string& arg, const std::string& why) {
  return "invalid argument `" + arg + "` for command `" + spec.name + "`: " + why;
}

}  // namespace

// Stops at the first bad argument in declaration order; names the command does not declare are
// ignored. Null for a required string gives "expected a string, found null", whereas a required
// argument of type Any accepts null.
Status check_arguments(const DeclaredCommand& spec, const Json& args) {
  if (!args.is_object()) {
    return Status::fail("invalid arguments for command `" + spec.name +
                        "`: expected an object of named arguments, found " + found(args));
  }
  for (const auto& arg : spec.args) {
    auto it = args.find(arg.name);
    // An optional argument given as null counts as left out, as JavaScript's undefined does.
    if (it == args.end() || (arg.optional && it->is_null())) {
      if (arg.optional) continue;
      return Status::fail(refusal(spec, arg.name, "missing required argument"));
    }
    if (!has_type(*it, arg.type)) {
      std::string why = std::string("expected ") + expected(arg.type) + ", found " + found(*it);
      // For ["a", 1], found() would say just "an array", which hides that the items are at fault.
      if (arg.type == ArgType::StringArray && it->is_array())
        why = "expected an array of strings, found an array holding other values";
      return Status::fail(refusal(spec, arg.name, why));
    }
  }
  return ok_status();
}

std::string permission_refusal(std::string_view command, std::string_view permission_set) {
  return "Command " + std::string(command) + " is not allowed by the permission set \"" +
         std::string(permission_set) + "\"";
}

}  // namespace tarnwick
