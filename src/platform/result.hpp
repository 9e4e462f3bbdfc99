#pragma once
// Outcomes as values: a step either yields a value or the English message that says what
// went wrong, which the interface turns into the text it shows.

#include <optional>
#include <string>
#include <utility>

namespace tarnwick {

template <class T>
class Result {
 public:
  static Result ok(T value) { return Result(std::move(value), {}); }
  static Result fail(std::string message) { return Result(std::nullopt, std::move(message)); }

  bool is_ok() const { return value_.has_value(); }
  explicit operator bool() const { return is_ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  const std::string& error() const { return error_; }

 private:
  Result(std::optional<T> value, std::string error)
      : value_(std::move(value)), error_(std::move(error)) {}
  std::optional<T> value_;
  std::string error_;
};

struct Done {};

using Status = Result<Done>;
inline Status ok_status() { return Status::ok(Done{}); }

}  // namespace tarnwick
