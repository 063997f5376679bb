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
    ASSERT_EQ(derive_key_and_iv(key_, iv_, "vendor-keylobbyopen sesame"), 32);
  }

  std::string apply(decltype(aes_encrypt) transform, const std::string& in) const {
    std::string out(in.size(), '\0');
    out.resize(transform(out.data(), in.data(), static_cast<int>(in.size()), key_, iv_));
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
  EXPECT_EQ(apply(aes_encrypt, apply(aes_decrypt, std::string(17, 'x'))), std::string(17, 'x'));
}

}  // namespace
}  // namespace sorvan::test
