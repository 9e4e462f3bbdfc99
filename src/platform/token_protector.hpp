#pragma once
// The operating system's per-user protection of a secret (the session token): only the
// same user on the same machine can recover what was protected.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::platform {

class TokenProtector {
 public:
  virtual ~TokenProtector() = default;
  // Opaque protected bytes, or nothing when no protection is available (then the caller
  // must not store the secret at all). May block (Secret Service, DPAPI).
  virtual std::optional<std::string> protect(std::string_view secret) = 0;
  // The secret back, or nothing when these bytes were protected for another user or
  // machine, or are damaged.
  virtual std::optional<std::string> recover(std::string_view protected_bytes) = 0;
};

// The platform's protector for the application `app_id` ("com.ostrelyn.launcher"):
// DPAPI on Windows; on Linux a key held by the Secret Service when one answers, else a
// key file readable only by the user.
std::unique_ptr<TokenProtector> make_token_protector(const std::string& app_id);

}  // namespace tarnwick::platform
