// AES-128-XTS over OpenSSL. Any thread may call these at any time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace sorvan {

inline constexpr int kAesBlockSize = 16;

// Two AES-128 keys, and the tweak.
using aes_key = std::array<uint8_t, 32>;
using aes_iv = std::array<uint8_t, kAesBlockSize>;

// Sets OpenSSL up and looks the cipher up, once per process, so that no packet pays for it.
void crypto_init();

// Ends one user's need of the cipher, and has nothing to release: each transform frees its own context, the cipher
// serves every engine in the process, and OpenSSL's tables are the host's as much as ours.
inline void crypto_cleanup() {}

// EVP_BytesToKey with SHA-1, no salt and one round. The size of the key, or 0 on failure.
int derive_key_and_iv(aes_key& key, aes_iv& iv, std::string_view passphrase);

// Transform `length` bytes, at least one block, as one data unit. `length`, or 0 on failure.
int aes_encrypt(void* out, const void* in, int length, const aes_key& key, const aes_iv& iv);
int aes_decrypt(void* out, const void* in, int length, const aes_key& key, const aes_iv& iv);

}  // namespace sorvan
