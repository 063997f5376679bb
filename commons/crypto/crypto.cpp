#include "commons/crypto/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "commons/lifetime/c_handle.h"

namespace sorvan {
namespace {

// What EVP_CipherInit_ex2 takes for "the direction that the context was keyed for".
constexpr int kKeptDirection = -1;

using context_handle = c_handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;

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

// Null when there is no cipher or it refuses the key.
context_handle keyed_context(aes_direction direction, const aes_key& key) {
  if (cipher() == nullptr) return nullptr;
  context_handle context(EVP_CIPHER_CTX_new());
  const int encrypts = direction == aes_direction::encrypt ? 1 : 0;
  if (context && EVP_CipherInit_ex2(context.get(), cipher(), key.data(), /*iv=*/nullptr, encrypts, nullptr) != 1) {
    context.reset();
  }
  return context;
}

int transform(EVP_CIPHER_CTX* context, void* out, const void* in, int length, const aes_iv& iv) {
  if (length < kAesBlockSize || context == nullptr) return 0;
  auto* output = static_cast<unsigned char*>(out);
  int body = 0;
  int tail = 0;
  const bool done =
      EVP_CipherInit_ex2(context, /*cipher=*/nullptr, /*key=*/nullptr, iv.data(), kKeptDirection, nullptr) == 1 &&
      EVP_CipherUpdate(context, output, &body, static_cast<const unsigned char*>(in), length) == 1 &&
      EVP_CipherFinal_ex(context, output + body, &tail) == 1;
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
  return transform(keyed_context(aes_direction::encrypt, key).get(), out, in, length, iv);
}

int aes_decrypt(void* out, const void* in, int length, const aes_key& key, const aes_iv& iv) {
  return transform(keyed_context(aes_direction::decrypt, key).get(), out, in, length, iv);
}

aes_cipher::aes_cipher(aes_direction direction, const aes_key& key)
    : direction_(direction), key_(key), context_(keyed_context(direction, key).release()) {}

aes_cipher::~aes_cipher() = default;

void aes_cipher::context_free::operator()(evp_cipher_ctx_st* context) const { EVP_CIPHER_CTX_free(context); }

int aes_cipher::transform(void* out, const void* in, int length, const aes_iv& iv) {
  if (busy_.exchange(true, std::memory_order_acquire)) {
    return sorvan::transform(keyed_context(direction_, key_).get(), out, in, length, iv);
  }
  const int written = sorvan::transform(context_.get(), out, in, length, iv);
  busy_.store(false, std::memory_order_release);
  return written;
}

}  // namespace sorvan
