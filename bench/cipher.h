#pragma once

#include <openssl/evp.h>

#include "commons/lifetime/c_handle.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "media/bridge/call_route.h"
#include "media/call/packet_encryption.h"
#include "tests/support/temp_folder.h"

namespace sorvan::bench {

// What it costs to encrypt one packet, in microseconds. The built library does not export its encryption,
// so this is the same code linked in.
class Cipher {
 public:
  struct Times {
    double library;  // all that the call's stage does to a packet
    double bare;     // one context whose key was set up beforehand, as the stage keeps its own: only the tweak is set
  };

  Cipher();

  Times measure();

 private:
  test::TempFolder folder_;
  EngineContext engine_{{.vendorKey = "bench", .settings = settingsFromEnvironment()}};
  CallContext call_{engine_, folder_.path()};
  const CallRoute route_{.sink = nullptr, .stage = std::make_shared<PacketEncryption>(call_)};
  c_handle<EVP_CIPHER, EVP_CIPHER_free> algorithm_{EVP_CIPHER_fetch(nullptr, "AES-128-XTS", nullptr)};
  c_handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> keyed_{EVP_CIPHER_CTX_new()};
};

}  // namespace sorvan::bench
