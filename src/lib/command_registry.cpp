/*
 * Keeps command specs in a map keyed by name and checks a call's JSON arguments against the spec
 * found there. The checker walks the declared arguments in order and stops at the first that
 * fails, using small helpers to test the type and word the refusal. Bad registrations throw, while
 * bad arguments come back as text, so a malformed call can be answered without an exception.
 */
#include "lib/command_registry.hpp"

#include <stdexcept>

namespace tarnwick {

void CommandRegistry::add(CommandSpec spec) {
  if (!spec.run && !spec.run_async) throw std::logic_error("command " + spec.name + " has no body");
  // Copied before the spec is moved into the map, because both the key and the duplicate message
  // need the name. On a duplicate, emplace leaves the first registration in place.
  auto name = spec.name;
  if (!commands_.emplace(name, std::move(spec)).second) {
    throw std::logic_error("command " + name + " registered twice");
  }
}

const CommandSpec* CommandRegistry::find(std::string_view name) const {
  // The transparent comparator lets a string_view be looked up without building a string. Map
  // nodes do not move, so the returned pointer survives later additions.
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : &it->second;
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
      // An empty array passes, as no item contradicts the type.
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
    // Covers the library's signed, unsigned and floating-point kinds, which is_number() also
    // accepts alike.
    default:
      return "a number";
  }
}

std::string refusal(const CommandSpec& spec, const std::string& arg, const std::string& why) {
  return "invalid argument `" + arg + "` for command `" + spec.name + "`: " + why;
}

}  // namespace

std::optional<std::string> check_arguments(const CommandSpec& spec, const Json& args) {
  if (!args.is_object()) {
    return "invalid arguments for command `" + spec.name +
           "`: expected an object of named arguments, found " + found(args);
  }
  for (const auto& arg : spec.args) {
    auto it = args.find(arg.name);
    // An optional argument given as null counts as left out, as JavaScript's undefined does.
    if (it == args.end() || (arg.optional && it->is_null())) {
      if (arg.optional) continue;
      return refusal(spec, arg.name, "missing required argument");
    }
    if (!has_type(*it, arg.type)) {
      std::string why = std::string("expected ") + expected(arg.type) + ", found " + found(*it);
      // Without this, ["a", 1] would be refused with "expected an array of strings, found an
      // array", which hides that an item is at fault.
      if (arg.type == ArgType::StringArray && it->is_array())
        why = "expected an array of strings, found an array holding other values";
      return refusal(spec, arg.name, why);
    }
  }
  return std::nullopt;
}

std::string permission_refusal(std::string_view command, std::string_view permission_set) {
  return "Command " + std::string(command) + " is not allowed by the permission set \"" +
         std::string(permission_set) + "\"";
}

}  // namespace tarnwick
