// AES-128-XTS over OpenSSL. Any thread may call these at any time.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct evp_cipher_ctx_st;

namespace sorvan {

inline constexpr int kAesBlockSize = 16;

// Two AES-128 keys, and the tweak.
using aes_key = std::array<uint8_t, 32>;
using aes_iv = std::array<uint8_t, kAesBlockSize>;

enum class aes_direction { decrypt, encrypt };

// Sets OpenSSL up and looks the cipher up, once per process, so that no packet pays for it.
void crypto_init();

// Ends one user's need of the cipher, and has nothing to release: a context goes with its transform or its aes_cipher,
// the cipher serves every engine in the process, and OpenSSL's tables are the host's as much as ours.
inline void crypto_cleanup() {}

// EVP_BytesToKey with SHA-1, no salt and one round. The size of the key, or 0 on failure.
int derive_key_and_iv(aes_key& key, aes_iv& iv, std::string_view passphrase);

// Transform `length` bytes, at least one block, as one data unit. `length`, or 0 on failure.
int aes_encrypt(void* out, const void* in, int length, const aes_key& key, const aes_iv& iv);
int aes_decrypt(void* out, const void* in, int length, const aes_key& key, const aes_iv& iv);

// Of the processors that we build for.
inline constexpr size_t kCacheLineSize = 64;

// One direction under one key, which is set up once: setting it up costs as much as a packet's transform, which then
// only sets the tweak. A thread that finds the cipher busy sets the key up for itself rather than wait, since the
// threads that transform may be a media library's capture threads. Each has a cache line of its own, so that two
// ciphers used side by side on two threads do not take it from each other.
class alignas(kCacheLineSize) aes_cipher {
 public:
  aes_cipher(aes_direction direction, const aes_key& key);
  ~aes_cipher();

  aes_cipher(const aes_cipher&) = delete;
  aes_cipher& operator=(const aes_cipher&) = delete;

  // As aes_encrypt and aes_decrypt.
  int transform(void* out, const void* in, int length, const aes_iv& iv);

 private:
  struct context_free {
    void operator()(evp_cipher_ctx_st* context) const;
  };

  const aes_direction direction_;
  const aes_key key_;
  std::atomic<bool> busy_ = false;
  const std::unique_ptr<evp_cipher_ctx_st, context_free> context_;  // null where OpenSSL refused the key
};

}  // namespace sorvan
