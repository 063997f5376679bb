#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "commons/packet/packer.h"
#include "commons/packet/unpacker.h"

namespace sorvan {

enum class Service : uint16_t {
  directory = 0,
  command = 0,  // never leaves the process, so it can share the number
  relay = 1,
  observation = 99,
  ice = 200,
  peer = 201,
};

// A message on the wire: its total length, its service type, its uri, then the fields of the derived class.
class packet {
 public:
  packet(Service service, uint16_t packet_uri) : server_type(static_cast<uint16_t>(service)), uri(packet_uri) {}
  virtual ~packet() = default;

  virtual void unmarshall(unpacker& in) { in >> server_type >> uri; }
  virtual void marshall(packer& out) const { out << server_type << uri; }

  // False when the packet is too long for the format.
  [[nodiscard]] bool pack(packer& out) const;

  uint16_t server_type;
  uint16_t uri;

 protected:
  packet(const packet&) = default;
  packet& operator=(const packet&) = default;

  // A small body would otherwise lie in the padding here, where packet_of could not tell that it exists.
  uint32_t padding_ = 0;
};

// The base of a packet class, whose one list of fields both writes and reads it:
//
//   struct PHello : packet_of<PHello, Service::relay, 7> {
//     uint32_t uid = 0;
//     std::string text;
//
//     static auto fields(auto& self) { return std::tie(self.uid, self.text); }
//   };
//
// Packets with the same body inherit it, and its list, from one record. A packet without a body lists nothing.
template <class Derived, Service ServiceType, uint16_t Uri>
struct packet_of : packet {
  static constexpr Service kService = ServiceType;
  static constexpr uint16_t kUri = Uri;

  packet_of() : packet(kService, kUri) {}

  void unmarshall(unpacker& in) override {
    packet::unmarshall(in);
    if constexpr (kHasBody<>) in >> static_cast<Derived&>(*this);
  }

  void marshall(packer& out) const override {
    packet::marshall(out);
    if constexpr (kHasBody<>) out << static_cast<const Derived&>(*this);
  }

 private:
  // By size, so that a body whose list was forgotten fails to compile instead of travelling empty.
  template <class T = Derived>
  static constexpr bool kHasBody = wire::record<T> || sizeof(T) > sizeof(packet);
};

// The packet's bytes, for a queue or for a field of another packet; nothing when it is too long for the format.
std::optional<std::string> pack_to_string(const packet& message);

// Checks that `in` holds a whole packet and leaves it behind the total length, ready for packet::unmarshall().
bool parse_packet_header(unpacker& in, uint16_t& server_type, uint16_t& uri);

// Reads a T from behind the total length; nothing when the bytes run out.
template <class T>
std::optional<T> unpack(std::string_view bytes) {
  unpacker in(bytes, wire::kLengthSize);
  T message;
  message.unmarshall(in);
  if (in.ran_short()) return std::nullopt;
  return message;
}

}  // namespace sorvan
