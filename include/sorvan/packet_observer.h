#pragma once

namespace sorvan {

/// Sees the payload of each audio and video packet of a call, and may replace or drop it: to encrypt it, say. While
/// one is registered, the built-in encryption is not used.
///
/// The operations run on the media threads, or for a received packet on the engine's worker, several at a time, and
/// should be quick. Each returns true to pass the packet on and false to drop it.
class IPacketObserver {
 public:
  /// To replace the payload, point this at other bytes. The engine copies them as soon as the operation has returned.
  struct Packet {
    const unsigned char* buffer = nullptr;
    unsigned int size = 0;
  };

  /// Local media, before it goes to the network.
  virtual bool onSendAudioPacket(Packet& packet) = 0;
  virtual bool onSendVideoPacket(Packet& packet) = 0;

  /// A remote user's media, before it is decoded.
  virtual bool onReceiveAudioPacket(Packet& packet) = 0;
  virtual bool onReceiveVideoPacket(Packet& packet) = 0;

 protected:
  ~IPacketObserver() = default;
};

}  // namespace sorvan
