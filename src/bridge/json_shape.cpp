/*
 * Words the reason why a JSON value does not fit a declared shape; an empty result means that it
 * fits. The array, alternatives and field checks apply the check functions they are given to an
 * element, the value or a field.
 */
#include "bridge/json_shape.hpp"

namespace tarnwick {

const char* json_kind(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    case nlohmann::json::value_t::binary:
      return "binary data";
    case nlohmann::json::value_t::discarded:
      return "nothing";
    // Signed, unsigned and floating values all end here, so 3 and 2.5 are both "a number".
    default:
      return "a number";
  }
}

Mismatch expected_shape(const char* expected, const nlohmann::json& value) {
  return std::string("expected ") + expected + ", found " + json_kind(value);
}

Mismatch array_mismatch(const nlohmann::json& value, const char* expected, ShapeCheck item) {
  if (!value.is_array()) return expected_shape(expected, value);
  for (const auto& each : value) {
    // A result that is set means a misfit, so ["+connect", 7] fails at the 7.
    if (item(each))
      return std::string("expected ") + expected + ", found an array holding other values";
  }
  return std::nullopt;
}

Mismatch alternatives_mismatch(const nlohmann::json& value, const char* expected,
                               std::initializer_list<ShapeCheck> alternatives) {
  for (const auto check : alternatives) {
    if (!check(value)) return std::nullopt;
  }
  return expected_shape(expected, value);
}

Mismatch field_mismatch(const nlohmann::json& object, const char* field, bool optional,
                        ShapeCheck check) {
  // On a value that is not an object find() gives end(), so the field counts as missing.
  const auto it = object.find(field);
  if (it == object.end()) {
    // Optional excuses only absence: a field present as null must still pass the check.
    if (optional) return std::nullopt;
    return std::string("missing field `") + field + "`";
  }
  if (auto why = check(*it)) return std::string("field `") + field + "`: " + *why;
  return std::nullopt;
}

}  // namespace tarnwick
