/*
 * Reads the process's environment variables through the wide Win32 call, converting the name on
 * the way in and the value on the way out.
 */
#include "platform/environment.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {
namespace {

class Win32Environment final : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override {
    const auto wide_name = win32::widen(name);
    if (!wide_name) return std::nullopt;
    std::wstring value(256, L'\0');
    for (;;) {
      // An empty variable also returns 0; only a cleared error tells it from a missing one.
      SetLastError(ERROR_SUCCESS);
      const DWORD n = GetEnvironmentVariableW(wide_name->c_str(), value.data(),
                                              static_cast<DWORD>(value.size()));
      if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
      }
      if (n < value.size()) {
        value.resize(n);
        return win32::narrow_strict(value);
      }
      // A value of 300 characters returns 301 here, then 300 on the next pass.
      value.resize(n);  // n is the size needed, terminator included
    }
  }
};

}  // namespace

const Environment& system_environment() {
  static const Win32Environment env;
  return env;
}

}  // namespace tarnwick::platform
