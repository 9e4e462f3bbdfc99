#pragma once
// The pieces the generated checks of the contract are made of (src/bridge/commands.json): each
// says why a JSON value does not have a declared shape, or nothing when it has it. The
// contract names the JSON types; these only combine them (arrays, alternatives, objects).

#include <initializer_list>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tarnwick {

// Why a value does not have a shape ("expected a string, found a number"), or nothing.
using Mismatch = std::optional<std::string>;
using ShapeCheck = Mismatch (*)(const nlohmann::json& value);

// What a value is, in the words of a refusal: "a number", "an array", "null".
const char* json_kind(const nlohmann::json& value);

Mismatch expected_shape(const char* expected, const nlohmann::json& value);
Mismatch array_mismatch(const nlohmann::json& value, const char* expected, ShapeCheck item);
Mismatch alternatives_mismatch(const nlohmann::json& value, const char* expected,
                               std::initializer_list<ShapeCheck> alternatives);
// A field of an object value: missing (unless optional), or of the wrong shape.
Mismatch field_mismatch(const nlohmann::json& object, const char* field, bool optional,
                        ShapeCheck check);

}  // namespace tarnwick
