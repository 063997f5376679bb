#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "commons/crypto/crypto.h"
#include "media/packets/packet_observer_filter.h"

namespace sorvan {

class CallContext;
class CallFacts;

// The built-in encryption of audio and video payloads: AES-128-XTS under a key that the vendor key, the channel name
// and the master key give, as they stand at construction. It hides content and no more: a checksum is all that guards a
// payload, and equal payloads look equal.
//
// A local packet (uid 0) is encrypted in place, any other decrypted; one that fails is to be dropped. Any number of
// threads may filter at once, also after the call has ended, for as long as the CallContext lives.
class PacketEncryption final : public IPacketObserverFilter {
 public:
  explicit PacketEncryption(const CallContext& context);
  ~PacketEncryption() override;

  int filter(audio_packet_t& packet) override;
  int filter(video_packet_t& packet) override;

  // Whether it seals packets of that kind. Audio that travels inside a broadcast packet stays in the clear.
  static bool seals(const audio_packet_t& packet) { return packet.regular != 0; }
  static bool seals(const video_packet_t& /*packet*/) { return true; }

  // The size of the payload inside a sealed one, as the sender's media library made it. A payload too short to say is
  // taken as it is.
  static size_t plainSize(std::string_view sealed);

 private:
  // A medium's two paths, which run on different threads, each with its key set up once.
  struct Ciphers {
    aes_cipher sealing;
    aes_cipher opening;
  };

  int transform(media_packet_t& packet, Ciphers& ciphers, PacketTimeCounter& sent, PacketTimeCounter& received) const;
  bool encrypt(media_packet_t& packet, uint32_t serverSeconds, aes_cipher& cipher) const;
  bool decrypt(media_packet_t& packet, uint32_t serverSeconds, aes_cipher& cipher) const;

  const CallFacts& facts_;  // for the server's clock alone
  aes_key key_{};
  aes_iv iv_{};
  bool hasKey_ = false;
  Ciphers audio_;
  Ciphers video_;
};

}  // namespace sorvan
