#include "standins/media_engine/payload.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <type_traits>

namespace sorvan::standin {
namespace {

static_assert(std::has_unique_object_representations_v<PayloadHeader>, "it is copied and hashed as bytes");

constexpr size_t kFillerOffset = kPayloadMarker.size() + sizeof(PayloadHeader);
constexpr uint64_t kFillerStep = 0x9E3779B97F4A7C15;  // any large odd number

}  // namespace

std::string makePayload(PayloadHeader header) {
  header.length = std::max(header.length, kMinPayloadLength);
  std::string payload(header.length, '\0');
  kPayloadMarker.copy(payload.data(), kPayloadMarker.size());
  std::memcpy(&payload[kPayloadMarker.size()], &header, sizeof header);

  uint64_t word = std::hash<std::string_view>()({payload.data(), kFillerOffset});
  for (size_t at = kFillerOffset; at < payload.size(); at += sizeof word, word += kFillerStep) {
    std::memcpy(&payload[at], &word, std::min(sizeof word, payload.size() - at));
  }
  return payload;
}

std::optional<PayloadHeader> readPayload(std::string_view payload) {
  if (payload.size() < kMinPayloadLength) return std::nullopt;
  PayloadHeader header;
  std::memcpy(&header, &payload[kPayloadMarker.size()], sizeof header);
  if (header.length != payload.size() || makePayload(header) != payload) return std::nullopt;
  return header;
}

}  // namespace sorvan::standin
