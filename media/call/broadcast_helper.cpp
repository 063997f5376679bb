/*
 * Packs a message, sends it through the relays at once and repeats it on a timer: three sends in
 * all, at about 0, 2000 and 4000 ms.
 */
#include "media/call/broadcast_helper.h"

#include <utility>

#include "commons/event/event_engine.h"
#include "commons/packet/packet.h"
#include "media/call/call_links.h"

namespace sorvan {
namespace {

constexpr int kRepeats = 2;
constexpr uint64_t kRepeatPeriodMs = 2000;

}  // namespace

void BroadcastHelper::announce(const packet& message) {
  auto packed = pack_to_string(message);
  // A message that cannot be packed leaves the previous announcement and its repeats untouched.
  if (!packed) return;
  packed_ = *std::move(packed);
  repeatsLeft_ = kRepeats;
  timer_ = loop_.create_timer([this] { repeat(); }, kRepeatPeriodMs);
  links_.sendLegacyBroadcast(packed_);
}

void BroadcastHelper::repeat() {
  if (--repeatsLeft_ == 0) timer_.reset();
  links_.sendLegacyBroadcast(packed_);
}

}  // namespace sorvan
