/*
 * Packs a header and its payload into one datagram, and reads the header back from one.
 */
#include "report/schema/report_packet.h"

#include "commons/packet/packer.h"
#include "commons/packet/unpacker.h"

namespace sorvan {

std::string ReportPacketHeader::pack(std::string_view payload) const {
  packer out;
  out << *this;
  out.append(payload);
  return out.pack() ? std::string(out.bytes()) : "";
}

std::optional<ReportPacketHeader> ReportPacketHeader::unpack(std::string_view datagram) {
  // 12 - 4 = 8, so 7 bytes are refused and 8 pass.
  if (datagram.size() < kSize - sizeof ts) return std::nullopt;
  return unpacker(datagram, wire::kLengthSize).pop<ReportPacketHeader>();
}

}  // namespace sorvan
