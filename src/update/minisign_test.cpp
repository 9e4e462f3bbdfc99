/*
 * Checks parsing and verification against keys and signatures generated for each run, plus one
 * committed key. verify() drives a Verifier in the order a download uses, and the MinisignTest
 * cases run it for both signature forms with two keys shared by the suite. The MinisignParse tests
 * damage one part of a file at a time, read the key settings and compare the streamed Ed25519
 * check with libgcrypt's own. TARNWICK_SOURCE_DIR must name the source tree for the committed key.
 */
#include "update/minisign.hpp"

#include <gtest/gtest.h>

#include "platform/base64.hpp"
#include "update/test_support.hpp"

namespace tarnwick::update {
namespace {

using namespace testing;

struct Signed {
  fs::path file;
  std::string signature;  // Base64 of the signature file
};

// The 100000 bytes exceed 64 KiB, so a legacy package can only pass through the streamed check.
Signed make_package(const MinisignKey& key, bool legacy, const std::string& trusted = "") {
  fs::path dir = TempHome::dir("pkg");
  fs::path file = dir / "package.bin";
  std::string bytes;
  for (int i = 0; i < 100000; ++i) bytes += char(i * 7 + 3);
  write_file(file, bytes);
  return {file, key.sign(file, legacy, trusted)};
}

// Runs the verifier the way a download does: header first, then the bytes in pieces.
Status verify(const PublicKey& key, const std::string& signature_b64, const fs::path& file) {
  auto sig = SignatureFile::from_base64_file(signature_b64);
  if (!sig) return Status::fail(sig.error());
  Verifier v(key, *sig);
  if (auto h = v.check_header(); !h) return h;
  std::string bytes = read_file(file);
  // 100000 bytes arrive as 24 full pieces and a last one of 1696.
  for (size_t at = 0; at < bytes.size(); at += 4096)
    v.update(std::string_view(bytes).substr(at, 4096));
  return v.finish();
}

// The edit sees the decoded file text, and the result is encoded again. The input must be valid
// Base64, as the decoded value is used without a test.
std::string edit_signature_file(const std::string& b64,
                                const std::function<void(std::string&)>& edit) {
  std::string text = *platform::base64_decode(b64);
  edit(text);
  return platform::base64_encode(text);
}

class MinisignTest : public ::testing::TestWithParam<bool> {
 protected:
  static void SetUpTestSuite() {
    key_ = new MinisignKey(MinisignKey::generate());
    other_ = new MinisignKey(MinisignKey::generate());
  }
  static void TearDownTestSuite() {
    delete key_;
    delete other_;
  }
  bool legacy() const { return GetParam(); }
  PublicKey public_key(const MinisignKey& k) const {
    return *PublicKey::from_base64_file(k.public_setting());
  }

  static MinisignKey* key_;
  static MinisignKey* other_;
};
MinisignKey* MinisignTest::key_ = nullptr;
MinisignKey* MinisignTest::other_ = nullptr;

TEST_P(MinisignTest, GoodPackageVerifies) {
  auto pkg = make_package(*key_, legacy(), "timestamp:1\tfile:package.bin");
  auto sig = SignatureFile::from_base64_file(pkg.signature);
  ASSERT_TRUE(sig) << sig.error();
  EXPECT_EQ(sig->prehashed, !legacy());
  EXPECT_EQ(sig->trusted_comment, "timestamp:1\tfile:package.bin");
  auto outcome = verify(public_key(*key_), pkg.signature, pkg.file);
  EXPECT_TRUE(outcome) << outcome.error();
  // The untrusted comment is outside every signature: editing it changes nothing.
  auto relabelled =
      edit_signature_file(pkg.signature, [](std::string& t) { t.insert(19, "relabelled "); });
  // The text went in at 19, the length of "untrusted comment: ", so the prefix still parses.
  auto again = verify(public_key(*key_), relabelled, pkg.file);
  EXPECT_TRUE(again) << again.error();
}

TEST_P(MinisignTest, RefusesTamperedPackagesAndWrongKeys) {
  auto pkg = make_package(*key_, legacy());
  // Gets past the key id comparison, so the refusal has to come from the global signature.
  PublicKey same_id_other_key = public_key(*key_);
  same_id_other_key.key = public_key(*other_).key;

  struct Case {
    const char* name;
    std::function<void()> tamper;
    PublicKey key;
    std::string signature;
    const char* message;
  };
  fs::path flipped = pkg.file.string() + ".flipped";
  // Each message names the check that must refuse the case. The search for the trusted comment
  // starts with a newline because "untrusted comment: " contains the same words; adding 18, the
  // length of the searched text, lands on the comment's first character.
  Case cases[] = {
      {"flipped byte",
       [&] {
         std::string bytes = read_file(pkg.file);
         bytes[bytes.size() / 2] ^= 0x01;
         write_file(flipped, bytes);
       },
       public_key(*key_), pkg.signature, "does not match the downloaded file"},
      {"another key", [] {}, public_key(*other_), pkg.signature, "made with another key"},
      {"same key id, other key bytes", [] {}, same_id_other_key, pkg.signature, "global signature"},
      {"edited trusted comment", [] {}, public_key(*key_),
       edit_signature_file(
           pkg.signature,
           [](std::string& t) { t.replace(t.find("\ntrusted comment: ") + 18, 1, "X"); }),
       "global signature"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Runs before verify(), since the flipped copy does not exist until then; the original stays
    // intact for the other cases.
    c.tamper();
    fs::path file = std::string(c.name) == "flipped byte" ? flipped : pkg.file;
    auto outcome = verify(c.key, c.signature, file);
    ASSERT_FALSE(outcome);
    EXPECT_NE(outcome.error().find(c.message), std::string::npos) << outcome.error();
    EXPECT_NE(outcome.error().find("signature"), std::string::npos)
        << "the interface maps this to its signature text";
  }
}

INSTANTIATE_TEST_SUITE_P(Algorithms, MinisignTest, ::testing::Values(false, true),
                         [](const auto& algorithm) {
                           return algorithm.param ? "LegacyEd" : "PrehashedED";
                         });

TEST(MinisignParse, RefusesSignatureFilesThatDoNotParse) {
  auto key = MinisignKey::generate();
  fs::path file = TempHome::dir("parse") / "f";
  write_file(file, "x");
  std::string good = *platform::base64_decode(key.sign(file));
  auto line = [&](int n) {
    std::istringstream in(good);
    std::string l;
    for (int i = 0; i <= n; ++i) std::getline(in, l);
    return l;
  };
  std::string wrong_alg = *platform::base64_decode(line(1));
  // An 'x' in the second byte matches neither "Ed" nor "ED", while the size stays 74 and so
  // reaches the algorithm test.
  wrong_alg[1] = 'x';
  const std::pair<const char*, std::string> cases[] = {
      {"not Base64", "%%%"},
      {"empty", ""},
      {"three lines", platform::base64_encode(line(0) + "\n" + line(1) + "\n" + line(2) + "\n")},
      {"no trusted comment",
       platform::base64_encode(line(0) + "\n" + line(1) + "\nhello\n" + line(3) + "\n")},
      {"short signature line",
       platform::base64_encode(line(0) + "\nRUQ=\n" + line(2) + "\n" + line(3) + "\n")},
      {"unknown algorithm",
       platform::base64_encode(line(0) + "\n" + platform::base64_encode(wrong_alg) + "\n" +
                               line(2) + "\n" + line(3) + "\n")},
      {"bad global signature",
       platform::base64_encode(line(0) + "\n" + line(1) + "\n" + line(2) + "\nAAAA\n")},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    auto sig = SignatureFile::from_base64_file(text);
    ASSERT_FALSE(sig);
    EXPECT_NE(sig.error().find("signature"), std::string::npos) << sig.error();
  }
  // The unedited text parses, so the refusals above come from the edits.
  EXPECT_TRUE(SignatureFile::from_base64_file(platform::base64_encode(good)));
  // Windows line ends are the same file.
  std::string crlf;
  for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_TRUE(SignatureFile::from_base64_file(platform::base64_encode(crlf)));
}

TEST(MinisignParse, ReadsThePublicKeySettingAndKeyId) {
  auto key = MinisignKey::generate();
  auto parsed = PublicKey::from_base64_file(key.public_setting());
  ASSERT_TRUE(parsed) << parsed.error();
  std::string file = read_file(key.pub);
  // minisign names the key by its id in the untrusted comment.
  std::string id = key_id_hex(parsed->key_id);
  // key_id_hex() pads to 16 digits; without the leading zeros the search also matches an id
  // printed unpadded.
  id.erase(0, id.find_first_not_of('0'));
  EXPECT_NE(file.find(id), std::string::npos) << file;
  EXPECT_FALSE(PublicKey::from_base64_file("not base64!"));
  // Two lines with the right prefix get as far as decoding, where AAAA gives 3 bytes instead of
  // 42.
  EXPECT_FALSE(
      PublicKey::from_base64_file(platform::base64_encode("untrusted comment: x\nAAAA\n")));
  EXPECT_FALSE(PublicKey::from_base64_file(""));
}

TEST(MinisignParse, CommittedDevelopmentKeyIsUsable) {
  std::string b64 =
      read_file(fs::path(std::getenv("TARNWICK_SOURCE_DIR")) / "devapi/keys/update.pub.b64");
  auto parsed = PublicKey::from_base64_file(b64);
  ASSERT_TRUE(parsed) << parsed.error();
  while (!b64.empty() && (b64.back() == '\n' || b64.back() == '\r')) b64.pop_back();
  // 152 characters are 38 Base64 groups, so the key file is 112 to 114 bytes long.
  EXPECT_EQ(b64.size(), 152u);
}

TEST(MinisignParse, StreamedEd25519AgreesWithLibgcryptOnEveryPieceSize) {
  auto key = MinisignKey::generate();
  auto pub = *PublicKey::from_base64_file(key.public_setting());
  // 0 covers a message that never calls update(), and 70000 lies above the 64 KiB limit of
  // libgcrypt's data fields, which is why the direct check stops at 1000.
  for (size_t size : {0, 1, 1000, 70000}) {
    SCOPED_TRACE(size);
    fs::path file = TempHome::dir("ed") / "m";
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 31 + 1);
    write_file(file, bytes);
    // Only the legacy form signs the file bytes themselves, which both checks take as the message.
    auto sig = *SignatureFile::from_base64_file(key.sign(file, /*legacy=*/true));
    // 100000 exceeds every size here, so the message goes in whole.
    for (size_t piece : {1, 7, 4096, 100000})
      EXPECT_TRUE(ed25519_verify_streamed(pub.key, sig.signature, bytes, piece));
    if (size <= 1000) {
      EXPECT_TRUE(ed25519_verify(pub.key, sig.signature, bytes));
    }
    auto bad = sig.signature;
    // Byte 40 is byte 8 of S, so this changes S by 2^69 and leaves R and the hash input alone.
    bad[40] ^= 0x20;
    EXPECT_FALSE(ed25519_verify_streamed(pub.key, bad, bytes, 4096));
    if (size > 0) {
      bytes[size - 1] ^= 1;
      EXPECT_FALSE(ed25519_verify_streamed(pub.key, sig.signature, bytes, 4096));
    }
  }
}

}  // namespace
}  // namespace tarnwick::update
