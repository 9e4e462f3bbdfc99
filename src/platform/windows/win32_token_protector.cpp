// The session token under DPAPI: bound to the signed-in Windows user (and machine), with
// the application's identifier as extra entropy so another program of the same user
// cannot recover it by simply asking DPAPI.
#include <windows.h>
#include <dpapi.h>

#include "platform/token_protector.hpp"

namespace tarnwick::platform {
namespace {

DATA_BLOB blob_of(std::string_view bytes) {
  return DATA_BLOB{static_cast<DWORD>(bytes.size()),
                   reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

class DpapiTokenProtector final : public TokenProtector {
 public:
  explicit DpapiTokenProtector(std::string app_id) : entropy_(std::move(app_id)) {}

  std::optional<std::string> protect(std::string_view secret) override {
    DATA_BLOB in = blob_of(secret);
    DATA_BLOB entropy = blob_of(entropy_);
    DATA_BLOB out{};
    if (!CryptProtectData(&in, L"Tarnwick session", &entropy, nullptr, nullptr,
                          CRYPTPROTECT_UI_FORBIDDEN, &out))
      return std::nullopt;
    std::string protected_bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return protected_bytes;
  }

  std::optional<std::string> recover(std::string_view protected_bytes) override {
    DATA_BLOB in = blob_of(protected_bytes);
    DATA_BLOB entropy = blob_of(entropy_);
    DATA_BLOB out{};
    if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &out))
      return std::nullopt;
    std::string secret(reinterpret_cast<const char*>(out.pbData), out.cbData);
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return secret;
  }

 private:
  std::string entropy_;
};

}  // namespace

std::unique_ptr<TokenProtector> make_token_protector(const std::string& app_id) {
  return std::make_unique<DpapiTokenProtector>(app_id);
}

}  // namespace tarnwick::platform
