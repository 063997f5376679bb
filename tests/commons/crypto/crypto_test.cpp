/*
 * Derives a key and an IV from a passphrase and runs AES over short texts, both with the plain
 * functions and with aes_cipher, which keeps its key. Known values pin down the derivation and the
 * ciphertexts, and the two ways must agree with each other. Every test starts from the key and IV
 * that SetUp derives after crypto_init().
 */
#include "commons/crypto/crypto.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace sorvan::test {
namespace {

std::string hexOf(const auto& bytes) { return toHex(std::string(bytes.begin(), bytes.end())); }

class CryptoTest : public testing::Test {
 protected:
  void SetUp() override {
    crypto_init();
    // The return value is the length of the key in bytes, 32 for the 64 hex digits expected below.
    ASSERT_EQ(derive_key_and_iv(key_, iv_, "vendor-keylobbyopen sesame"), 32);
  }

  // The output has room for as many bytes as the input and is then cut to the length the transform
  // returns, so a refused input shows as an empty string.
  std::string apply(decltype(aes_encrypt) transform, const std::string& in, const aes_iv& iv) const {
    std::string out(in.size(), '\0');
    out.resize(transform(out.data(), in.data(), static_cast<int>(in.size()), key_, iv));
    return out;
  }
  std::string apply(decltype(aes_encrypt) transform, const std::string& in) const { return apply(transform, in, iv_); }

  static std::string apply(aes_cipher& cipher, const std::string& in, const aes_iv& iv) {
    std::string out(in.size(), '\0');
    out.resize(cipher.transform(out.data(), in.data(), static_cast<int>(in.size()), iv));
    return out;
  }

  aes_key key_{};
  aes_iv iv_{};
};

TEST_F(CryptoTest, DerivesTheKnownKeyAndIv) {
  EXPECT_EQ(hexOf(key_), "7196201f54a28e064156ce406b1531e728ef62b39c880e451bdfea7ceaee40e5");
  EXPECT_EQ(hexOf(iv_), "7b0053edf20e24f278e983a57cd10abd");

  // A key begins with the SHA-1 of its passphrase, an absent one included.
  ASSERT_EQ(derive_key_and_iv(key_, iv_, {}), 32);
  EXPECT_EQ(hexOf(key_).substr(0, 40), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST_F(CryptoTest, MatchesKnownCiphertextsAlsoAfterAnotherUserCleanedUp) {
  // With the call in SetUp this makes two users, of whom one cleans up. The transforms must go on
  // working for the other.
  crypto_init();
  crypto_cleanup();
  const std::pair<std::string, std::string> cases[] = {
      {"hello" + std::string(11, '\0'), "0847a3588d091dfef776687fa0908af5"},
      {"0123456789abcdefg" + std::string(15, '\0'), "a8f5d6ecbd6bdebc1ca6139ef40b20b933d5cbb451a76d16f2f6a767b5e06556"},
  };
  for (const auto& [plain, hex] : cases) {
    EXPECT_EQ(toHex(apply(aes_encrypt, plain)), hex);
    EXPECT_EQ(apply(aes_decrypt, fromHex(hex)), plain);
  }
}

TEST_F(CryptoTest, NeedsOneBlockButNoWholeNumberOfThem) {
  EXPECT_EQ(apply(aes_encrypt, std::string(15, 'x')), "");
  EXPECT_EQ(apply(aes_decrypt, std::string(15, 'x')), "");
  // Decrypting comes first here, so both directions are shown to take 17 bytes, one more than a
  // block, and to keep the length.
  EXPECT_EQ(apply(aes_encrypt, apply(aes_decrypt, std::string(17, 'x'))), std::string(17, 'x'));
}

TEST_F(CryptoTest, AKeptKeyTakesTheTweakOfEachTransform) {
  aes_cipher encryption(aes_direction::encrypt, key_);
  aes_cipher decryption(aes_direction::decrypt, key_);
  aes_iv otherIv = iv_;
  // A single changed bit is enough for a different IV.
  otherIv.back() ^= 1;
  const std::string plain = "0123456789abcdefg" + std::string(15, '\0');
  // The first IV comes round again after the other one, so a cipher that held on to anything from
  // the previous transform would give a different result.
  for (const aes_iv& iv : {iv_, otherIv, iv_}) {
    const std::string sealed = apply(aes_encrypt, plain, iv);
    EXPECT_EQ(apply(encryption, plain, iv), sealed);
    EXPECT_EQ(apply(decryption, sealed, iv), plain);
  }
  EXPECT_EQ(toHex(apply(encryption, plain, iv_)), "a8f5d6ecbd6bdebc1ca6139ef40b20b933d5cbb451a76d16f2f6a767b5e06556");
  EXPECT_EQ(apply(encryption, std::string(15, 'x'), iv_), "");
}

}  // namespace
}  // namespace sorvan::test
