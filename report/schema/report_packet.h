#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "commons/packet/wire.h"

namespace sorvan {

inline constexpr uint16_t kReportPort = 8000;

// What stands between a report datagram's total length and its payload. An acknowledgement is a header alone.
struct ReportPacketHeader {
  enum class Kind : uint8_t { resend = 0, first = 2 };

  static constexpr size_t kSize = 12;  // with the total length
  static constexpr size_t kMaxPayloadSize = wire::kMaxCount - kSize;

  Kind kind = Kind::first;
  bool ack = false;  // the sender keeps the payload until the server acknowledges `seq`
  uint32_t seq = 0;  // 0 without `ack`
  uint32_t ts = 0;   // wall-clock seconds of this transmission

  // The whole datagram; empty when the payload is too long.
  std::string pack(std::string_view payload) const;

  // Nothing when the datagram ends before `seq` does. An acknowledgement may leave out `ts`.
  static std::optional<ReportPacketHeader> unpack(std::string_view datagram);

  bool operator==(const ReportPacketHeader&) const = default;
  static auto fields(auto& self) { return std::tie(self.kind, self.ack, self.seq, self.ts); }
};

}  // namespace sorvan
