#include "commons/packet/packet.h"

#include "commons/log/log.h"

namespace sorvan {

bool packet::pack(packer& out) const {
  marshall(out);
  return out.pack();
}

std::optional<std::string> pack_to_string(const packet& message) {
  packer out;
  if (!message.pack(out)) return std::nullopt;
  return std::string(out.bytes());
}

bool parse_packet_header(unpacker& in, uint16_t& server_type, uint16_t& uri) {
  const int length = static_cast<int>(in.length());
  if (in.length() < wire::kHeaderSize) {
    log(LogLevel::error, "incomplete packet: length=%d", length);
    return false;
  }
  const uint16_t declared_length = in.pop_uint16();
  in >> server_type >> uri;
  if (length < declared_length) {
    log(LogLevel::error, "packet length is too small: expected=%d actual=%d", declared_length, length);
    return false;
  }
  in.seek(wire::kLengthSize);
  return true;
}

}  // namespace sorvan
