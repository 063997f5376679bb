#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "standins/media_engine/control.h"

namespace sorvan::standin {

// What a payload says about itself, after the marker. The bytes that follow are a function of it.
struct PayloadHeader {
  uint32_t sender = 0;    // one engine's one call
  uint32_t frame = 0;     // audio's `info`, or the video's frame number
  uint16_t sequence = 0;  // counted for each kind and stream
  uint16_t length = 0;    // of the whole payload
  uint16_t width = 0;
  uint16_t height = 0;
  MediaKind kind = MediaKind::audio;
  uint8_t stream = 0;
  uint8_t packetCount = 0;
  uint8_t packetIndex = 0;
};

// With room for a check of eight bytes. A shorter `length` is raised to this.
inline constexpr uint16_t kMinPayloadLength = kPayloadMarker.size() + sizeof(PayloadHeader) + sizeof(uint64_t);

std::string makePayload(PayloadHeader header);

// Nothing unless every byte is as makePayload() made it.
std::optional<PayloadHeader> readPayload(std::string_view payload);

}  // namespace sorvan::standin
