#include "commons/crypto/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "commons/lifetime/c_handle.h"

namespace sorvan {
namespace {

// As EVP_CipherInit_ex2 numbers them.
enum class Direction { decrypt = 0, encrypt = 1 };

const EVP_CIPHER* fetch_cipher() {
  // Where we are the first to use OpenSSL, it must not tear itself down at exit under a thread that still encrypts.
  OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT | OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_LOAD_CONFIG, nullptr);
  return EVP_CIPHER_fetch(nullptr, "AES-128-XTS", nullptr);
}

// Null when no provider offers it.
const EVP_CIPHER* cipher() {
  static const EVP_CIPHER* const fetched = fetch_cipher();
  return fetched;
}

int transform(Direction direction, void* out, const void* in, int length, const aes_key& key, const aes_iv& iv) {
  if (length < kAesBlockSize || cipher() == nullptr) return 0;
  const c_handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> context(EVP_CIPHER_CTX_new());
  auto* output = static_cast<unsigned char*>(out);
  int body = 0;
  int tail = 0;
  const bool done =
      context &&
      EVP_CipherInit_ex2(context.get(), cipher(), key.data(), iv.data(), static_cast<int>(direction), nullptr) == 1 &&
      EVP_CipherUpdate(context.get(), output, &body, static_cast<const unsigned char*>(in), length) == 1 &&
      EVP_CipherFinal_ex(context.get(), output + body, &tail) == 1;
  return done ? body + tail : 0;
}

}  // namespace

void crypto_init() { cipher(); }

int derive_key_and_iv(aes_key& key, aes_iv& iv, std::string_view passphrase) {
  if (cipher() == nullptr) return 0;
  // Given a null pointer, OpenSSL would report success and derive nothing.
  const auto* bytes = reinterpret_cast<const unsigned char*>(passphrase.empty() ? "" : passphrase.data());
  return EVP_BytesToKey(cipher(), EVP_sha1(), /*salt=*/nullptr, bytes, static_cast<int>(passphrase.size()),
                        /*count=*/1, key.data(), iv.data());
}

int aes_encrypt(void* out, const void* in, int length, const aes_key& key, const aes_iv& iv) {
  return transform(Direction::encrypt, out, in, length, key, iv);
}

int aes_decrypt(void* out, const void* in, int length, const aes_key& key, const aes_iv& iv) {
  return transform(Direction::decrypt, out, in, length, key, iv);
}

}  // namespace sorvan
