// minisign public keys and signature files reach the host from the build settings and from
// the update feed. Whatever parses is checked against the stand-in's real key over a file
// that cannot be the signed one (it holds the signature itself): it must never hold.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "update/minisign.hpp"

using namespace tarnwick::update;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto key = PublicKey::parse(text);
  auto key64 = PublicKey::from_base64_file(text);
  auto sig = SignatureFile::parse(text);
  auto sig64 = SignatureFile::from_base64_file(text);
  if (key) (void)key_id_hex(key->key_id);

  static const PublicKey real = *PublicKey::parse(
      "untrusted comment: minisign public key 345B38C649EBC7A6\n"
      "RWSmx+tJxjhbNLBfD8BsTnQ3VnP8BJzXB9MCU4/DzD6a/eeXt2lSGbC/\n");
  for (auto* parsed : {&sig, &sig64}) {
    if (!*parsed) continue;
    Verifier verifier(real, **parsed);
    (void)verifier.check_header();  // may hold: the seed corpus carries real signatures
    verifier.update(text);
    if (verifier.finish()) std::abort();
  }
  return 0;
}
