#pragma once
// An environment given as its variables' values: what the suites hand the code that reads one, in
// place of the process's own.

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/environment.hpp"

namespace tarnwick::platform {

class MapEnvironment final : public Environment {
 public:
  explicit MapEnvironment(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  std::optional<std::string> get(const std::string& name) const override {
    const auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace tarnwick::platform
