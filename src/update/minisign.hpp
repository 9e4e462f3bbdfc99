#pragma once
// minisign signatures (Ed25519), checked with libgcrypt.
//
// Public-key file:  "untrusted comment: ...\n" + Base64("Ed" || key id (8) || key (32))
// Signature file:   "untrusted comment: ...\n" + Base64(alg || key id (8) || signature (64))
//                   "trusted comment: <text>\n" + Base64(global signature (64))
// alg "Ed" signs the file itself, "ED" signs its BLAKE2b-512 digest; the global signature
// covers signature || trusted comment text, so the comment cannot be edited.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace tarnwick::update {

using KeyId = std::array<uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<uint8_t, 32> key{};

  // The text of a public-key file (two lines) or just its Base64 key line.
  static Result<PublicKey> parse(std::string_view file_text);
  // The form the build settings hold: Base64 of the whole public-key file.
  static Result<PublicKey> from_base64_file(std::string_view base64_text);
};

struct SignatureFile {
  bool prehashed = true;  // "ED"
  KeyId key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<uint8_t, 64> global_signature{};

  static Result<SignatureFile> parse(std::string_view file_text);
  // The form the update feed uses: Base64 of the whole signature file.
  static Result<SignatureFile> from_base64_file(std::string_view base64_text);
};

// The keys a build trusts: the current release key and, while keys rotate, the next one.
// A signature is checked against the key its key id names, never against the others.
class TrustedKeys {
 public:
  // Base64 public-key files; `next_base64` may be empty.
  static Result<TrustedKeys> from_settings(std::string_view current_base64,
                                           std::string_view next_base64);
  Result<PublicKey> key_for(const SignatureFile& signature) const;

 private:
  std::vector<PublicKey> keys_;
};

// Shown most significant byte first, as minisign prints key ids.
std::string key_id_hex(const KeyId& id);

// Checks one file against one signature. Key id and trusted comment are checked before any
// byte arrives, so a bad signature file stops a download before it starts; both forms then
// take the bytes as they stream in.
class Verifier {
 public:
  Verifier(PublicKey key, SignatureFile signature);
  ~Verifier();
  Verifier(const Verifier&) = delete;
  Verifier& operator=(const Verifier&) = delete;

  Status check_header() const;
  void update(std::string_view bytes);
  Status finish();

 private:
  PublicKey key_;
  SignatureFile sig_;
  struct Hash;
  std::unique_ptr<Hash> hash_;
};

// libgcrypt's own Ed25519 check, for short messages (digests, trusted comments).
bool ed25519_verify(const std::array<uint8_t, 32>& key, const std::array<uint8_t, 64>& signature,
                    std::string_view message);
// The incremental check used for whole files, fed `message` in pieces of `piece` bytes.
bool ed25519_verify_streamed(const std::array<uint8_t, 32>& key,
                             const std::array<uint8_t, 64>& signature, std::string_view message,
                             size_t piece);

}  // namespace tarnwick::update
