/*
 * Reads minisign public keys and signatures, picks the configured key that a signature names, and
 * checks a file's bytes against it with libgcrypt. Base64 text is split into lines and copied into
 * fixed-size arrays, so the checking code works on fields of known length. A Verifier feeds its
 * bytes into one running state, a BLAKE2b-512 hash for prehashed signatures or an Ed25519Stream
 * for legacy ones. Bytes must arrive in file order, and none may follow finish(), because reading
 * a digest finalizes its hash.
 */
#include "update/minisign.hpp"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base64.hpp"

namespace tarnwick::update {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// libgcrypt wants the version check before other calls and INITIALIZATION_FINISHED last.
// Ed25519Stream does not call this itself, so whoever creates one must do so first.
void init_gcrypt() {
  static std::once_flag once;
  std::call_once(once, [] {
    gcry_check_version(nullptr);
    // Only public keys are handled here; no secure memory is needed.
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

// Returns views into the text, which must outlive them. A '\r' before the line end is dropped and
// so are empty lines at the end, while inner ones stay and count: "a\r\n\nb\n\n" gives "a", "",
// "b".
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop would
    // never end.
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

template <size_t N>
void copy_bytes(std::array<uint8_t, N>& to, std::string_view from) {
  // Reads N bytes without looking at the length of the source, so callers check the decoded size
  // first.
  std::memcpy(to.data(), from.data(), N);
}

}  // namespace

Result<PublicKey> PublicKey::parse(std::string_view file_text) {
  auto lines = split_lines(file_text);
  std::string_view key_line;
  if (lines.size() == 2 && lines[0].starts_with(kUntrusted)) {
    key_line = lines[1];
  } else if (lines.size() == 1) {
    key_line = lines[0];
  } else {
    return Result<PublicKey>::fail("the update public key is not a minisign public-key file");
  }
  auto raw = platform::base64_decode(key_line);
  // 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key; the exact size also
  // keeps the substr offsets below in range.
  if (!raw || raw->size() != 42 || raw->compare(0, 2, "Ed") != 0)
    return Result<PublicKey>::fail("the update public key is not a minisign Ed25519 public key");
  PublicKey key;
  copy_bytes(key.key_id, std::string_view(*raw).substr(2, 8));
  copy_bytes(key.key, std::string_view(*raw).substr(10, 32));
  return Result<PublicKey>::ok(key);
}

Result<PublicKey> PublicKey::from_base64_file(std::string_view base64_text) {
  auto text = platform::base64_decode(base64_text);
  if (!text) return Result<PublicKey>::fail("the update public key setting is not Base64 text");
  return parse(*text);
}

Result<SignatureFile> SignatureFile::parse(std::string_view file_text) {
  using R = Result<SignatureFile>;
  auto lines = split_lines(file_text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted))
    return R::fail("the update signature is not a minisign signature file");
  auto raw = platform::base64_decode(lines[1]);
  if (!raw || raw->size() != 74) return R::fail("the update signature line could not be decoded");
  SignatureFile sig;
  std::string_view alg = std::string_view(*raw).substr(0, 2);
  if (alg == "ED") {
    sig.prehashed = true;
  } else if (alg == "Ed") {
    sig.prehashed = false;
  } else {
    return R::fail("the update signature uses an unsupported algorithm");
  }
  copy_bytes(sig.key_id, std::string_view(*raw).substr(2, 8));
  copy_bytes(sig.signature, std::string_view(*raw).substr(10, 64));
  sig.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  auto global = platform::base64_decode(lines[3]);
  if (!global || global->size() != 64)
    return R::fail("the global signature of the update could not be decoded");
  copy_bytes(sig.global_signature, *global);
  return R::ok(std::move(sig));
}

Result<SignatureFile> SignatureFile::from_base64_file(std::string_view base64_text) {
  auto text = platform::base64_decode(base64_text);
  if (!text) return Result<SignatureFile>::fail("the update signature is not Base64 text");
  return parse(*text);
}

Result<TrustedKeys> TrustedKeys::from_settings(std::string_view current_base64,
                                               std::string_view next_base64) {
  TrustedKeys trusted;
  for (std::string_view setting : {current_base64, next_base64}) {
    // An empty setting is skipped only once a key is held. An empty current setting therefore
    // fails in parsing, and a successful result holds at least one key.
    if (setting.empty() && !trusted.keys_.empty()) continue;
    auto key = PublicKey::from_base64_file(setting);
    if (!key) return Result<TrustedKeys>::fail(key.error());
    trusted.keys_.push_back(*key);
  }
  return Result<TrustedKeys>::ok(std::move(trusted));
}

Result<PublicKey> TrustedKeys::key_for(const SignatureFile& signature) const {
  std::string known;
  // The first match wins, so if both settings carry the same key id the current key is used.
  for (const auto& key : keys_) {
    if (key.key_id == signature.key_id) return Result<PublicKey>::ok(key);
    known += (known.empty() ? "" : ", ") + key_id_hex(key.key_id);
  }
  return Result<PublicKey>::fail("the update signature was made with another key (key id " +
                                 key_id_hex(signature.key_id) + ", expected " + known + ")");
}

// Gives 16 digits, leading zeros included. With id[0] = 0x01, id[7] = 0xAB and zeros between, the
// result is "AB00000000000001".
std::string key_id_hex(const KeyId& id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The key id is stored little-endian and written most significant byte first.
  for (std::size_t i = id.size(); i-- > 0;) {
    out += kHex[id[i] >> 4];
    out += kHex[id[i] & 15];
  }
  return out;
}

bool ed25519_verify(const std::array<uint8_t, 32>& key, const std::array<uint8_t, 64>& signature,
                    std::string_view message) {
  init_gcrypt();
  gcry_sexp_t pub = nullptr, sig = nullptr, data = nullptr;
  bool good = false;
  // The signature splits into R, its first 32 bytes, and S, the other 32. The chain stops at the
  // first expression that cannot be built, which leaves good false and the later handles null, and
  // releasing null does nothing.
  if (gcry_sexp_build(&pub, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))", 32,
                      key.data()) == 0 &&
      gcry_sexp_build(&sig, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32, signature.data(), 32,
                      signature.data() + 32) == 0 &&
      gcry_sexp_build(&data, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                      static_cast<int>(message.size()), message.data()) == 0) {
    good = gcry_pk_verify(sig, data, pub) == 0;
  }
  gcry_sexp_release(pub);
  gcry_sexp_release(sig);
  gcry_sexp_release(data);
  return good;
}

namespace {

// libgcrypt prints big-endian without leading zeros, so written may be below 32 and the rest of
// out stays zero: 0x0102 is printed as 01 02 and becomes 02 01 00 ... 00. The value must fit in 32
// bytes.
void mpi_to_le32(gcry_mpi_t v, uint8_t out[32]) {
  uint8_t be[32] = {};
  size_t written = 0;
  gcry_mpi_print(GCRYMPI_FMT_USG, be, sizeof be, &written, v);
  std::memset(out, 0, 32);
  for (size_t i = 0; i < written; ++i) out[i] = be[written - 1 - i];
}

// Ed25519 numbers are little-endian while GCRYMPI_FMT_USG reads big-endian, hence the reversal.
// The caller releases the result.
gcry_mpi_t le_to_mpi(const uint8_t* bytes, size_t n) {
  std::vector<uint8_t> be(bytes, bytes + n);
  std::reverse(be.begin(), be.end());
  gcry_mpi_t v = nullptr;
  gcry_mpi_scan(&v, GCRYMPI_FMT_USG, be.data(), be.size(), nullptr);
  return v;
}

}  // namespace

// Ed25519 over a message that arrives in pieces. libgcrypt's own verification wants the whole
// message in one S-expression, whose data fields stop at 64 KiB, so the legacy form is checked
// here with libgcrypt's curve arithmetic: k = SHA-512(R || A || M) mod L, then [S]B - [k]A == R.
class Ed25519Stream {
 public:
  // R and the key go in first because k hashes R || A || M; update() then only appends message
  // bytes. If no hash can be opened, verify() returns false.
  Ed25519Stream(const std::array<uint8_t, 32>& key, const std::array<uint8_t, 64>& signature)
      : key_(key), signature_(signature) {
    if (gcry_md_open(&sha_, GCRY_MD_SHA512, 0) != 0) sha_ = nullptr;
    if (sha_) {
      gcry_md_write(sha_, signature_.data(), 32);
      gcry_md_write(sha_, key_.data(), 32);
    }
  }
  ~Ed25519Stream() { gcry_md_close(sha_); }
  void update(std::string_view bytes) {
    if (sha_) gcry_md_write(sha_, bytes.data(), bytes.size());
  }
  bool verify() {
    if (!sha_) return false;
    gcry_sexp_t pub = nullptr;
    gcry_ctx_t ctx = nullptr;
    gcry_mpi_point_t a = nullptr, g = nullptr, sb = nullptr, ka = nullptr, r = nullptr;
    gcry_mpi_t n = nullptr, s = nullptr, k = nullptr, x = nullptr, y = nullptr;
    bool good = false;
    if (gcry_sexp_build(&pub, nullptr, "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                        32, key_.data()) == 0 &&
        gcry_mpi_ec_new(&ctx, pub, nullptr) == 0) {
      a = gcry_mpi_ec_get_point("q", ctx, 1);
      g = gcry_mpi_ec_get_point("g", ctx, 1);
      n = gcry_mpi_ec_get_mpi("n", ctx, 1);
      s = le_to_mpi(signature_.data() + 32, 32);
      const auto* digest = gcry_md_read(sha_, GCRY_MD_SHA512);
      k = le_to_mpi(digest, 64);
      // The key must be a point on the curve and S must be below the group order n. Without the
      // second test S + n would pass as well, since [n]B is the neutral element.
      if (a && g && n && s && k && gcry_mpi_ec_curve_point(a, ctx) && gcry_mpi_cmp(s, n) < 0) {
        gcry_mpi_mod(k, k, n);
        sb = gcry_mpi_point_new(0);
        ka = gcry_mpi_point_new(0);
        r = gcry_mpi_point_new(0);
        x = gcry_mpi_new(0);
        y = gcry_mpi_new(0);
        gcry_mpi_ec_mul(sb, s, g, ctx);
        gcry_mpi_ec_mul(ka, k, a, ctx);
        gcry_mpi_ec_sub(r, sb, ka, ctx);
        if (gcry_mpi_ec_get_affine(x, y, r, ctx) == 0) {
          uint8_t encoded[32];
          // A point is encoded as y in 32 little-endian bytes with the low bit of x in the top
          // bit, which is free because y is below 2^255. Comparing encodings means R never has to
          // be decoded.
          mpi_to_le32(y, encoded);
          if (gcry_mpi_test_bit(x, 0)) encoded[31] |= 0x80;
          good = std::memcmp(encoded, signature_.data(), 32) == 0;
        }
      }
    }
    for (auto* p : {a, g, sb, ka, r}) gcry_mpi_point_release(p);
    for (auto* m : {n, s, k, x, y}) gcry_mpi_release(m);
    gcry_ctx_release(ctx);
    gcry_sexp_release(pub);
    return good;
  }

 private:
  std::array<uint8_t, 32> key_;
  std::array<uint8_t, 64> signature_;
  gcry_md_hd_t sha_ = nullptr;
};

bool ed25519_verify_streamed(const std::array<uint8_t, 32>& key,
                             const std::array<uint8_t, 64>& signature, std::string_view message,
                             size_t piece) {
  init_gcrypt();
  Ed25519Stream stream(key, signature);
  // substr clips the last piece: 10 bytes in pieces of 4 go in as 4, 4 and 2. A piece of 0 would
  // never advance.
  for (size_t at = 0; at < message.size(); at += piece) stream.update(message.substr(at, piece));
  return stream.verify();
}

// The constructor fills at most one of the two, depending on the signature's algorithm.
struct Verifier::Hash {
  gcry_md_hd_t blake = nullptr;           // prehashed: BLAKE2b-512 of the file
  std::unique_ptr<Ed25519Stream> legacy;  // legacy: the signature check itself
  ~Hash() { gcry_md_close(blake); }
};

Verifier::Verifier(PublicKey key, SignatureFile signature) : key_(key), sig_(std::move(signature)) {
  init_gcrypt();
  hash_ = std::make_unique<Hash>();
  if (sig_.prehashed) {
    if (gcry_md_open(&hash_->blake, GCRY_MD_BLAKE2B_512, 0) != 0) hash_->blake = nullptr;
  } else {
    hash_->legacy = std::make_unique<Ed25519Stream>(key_.key, sig_.signature);
  }
}

// Defined here because unique_ptr needs the complete Hash to delete it.
Verifier::~Verifier() = default;

Status Verifier::check_header() const {
  if (sig_.key_id != key_.key_id)
    return Status::fail("the update signature was made with another key (key id " +
                        key_id_hex(sig_.key_id) + ", expected " + key_id_hex(key_.key_id) + ")");
  std::string signed_text(sig_.signature.begin(), sig_.signature.end());
  signed_text += sig_.trusted_comment;
  if (!ed25519_verify(key_.key, sig_.global_signature, signed_text))
    return Status::fail("the global signature of the update does not match its trusted comment");
  return ok_status();
}

void Verifier::update(std::string_view bytes) {
  if (hash_->blake) gcry_md_write(hash_->blake, bytes.data(), bytes.size());
  if (hash_->legacy) hash_->legacy->update(bytes);
}

Status Verifier::finish() {
  // Repeated here so that a caller who skipped check_header() cannot get success from the file
  // bytes alone.
  if (auto header = check_header(); !header) return header;
  bool good = false;
  if (sig_.prehashed) {
    if (!hash_->blake)
      return Status::fail("the update signature could not be checked: BLAKE2b-512 is unavailable");
    std::string digest(
        reinterpret_cast<const char*>(gcry_md_read(hash_->blake, GCRY_MD_BLAKE2B_512)), 64);
    good = ed25519_verify(key_.key, sig_.signature, digest);
  } else {
    good = hash_->legacy->verify();
  }
  if (!good) return Status::fail("the update signature does not match the downloaded file");
  return ok_status();
}

}  // namespace tarnwick::update
