/*
 * Picks a link for each outgoing record. Video, vendor messages and broadcasts try the direct path
 * first and fall back to the relays when there is none or it returns an error, while audio and
 * legacy broadcasts use the relays alone. Broadcasts and vendor messages are numbered by separate
 * counters.
 */
#include "media/call/call_links.h"

#include <utility>

#include "commons/time/clock.h"
#include "engine/context/call_context.h"
#include "sessions/media_conversion.h"
#include "sessions/p2p/p2p_controller.h"

namespace sorvan {
namespace {

broadcast_packet_t makeRecord(uint32_t uid, uint16_t seq, std::string payload) {
  // Braced initializers run from left to right, so the size is read before the payload is moved
  // away.
  return {{.uid = uid,
           .seq = seq,
           .length = static_cast<uint16_t>(payload.size()),
           .ts = tick_ms(),
           .payload = std::move(payload)}};
}

}  // namespace

CallLinks::CallLinks(CallContext& call, LinkListener& listener) : call_(call), relays_(call, listener) {
  if (call.parameters().connection.channelMode.value() == kChannelModeP2P) {
    directPath_ = std::make_unique<P2PController>(call, listener);
  }
}

// Defined here, where P2PController is a complete type, as the unique_ptr needs it for deletion.
CallLinks::~CallLinks() = default;

void CallLinks::sendAudio(audio_packet_t& record) {
  // Other audio is packed and travels inside a broadcast, using up a broadcast sequence number.
  if (record.regular != 0) {
    relays_.sendAudioPacket(record);
  } else if (auto packed = pack_to_string(Outgoing<PAudioData_v2>(call_.cid(), call_.uid(), record))) {
    broadcast_packet_t carrier = makeBroadcast(*std::move(packed));
    relays_.sendBroadcastPacket3(carrier);
  }
}

void CallLinks::sendVideo(video_packet_t& record) {
  if (!directPath_ || directPath_->sendVideoPacket(record) != kOk) relays_.sendVideoPacket(record);
}

void CallLinks::sendVendorMessage(std::string message) {
  broadcast_packet_t record = makeRecord(/*uid=*/0, vendorSeq_++, std::move(message));
  if (!directPath_ || directPath_->sendVendorData(record) != kOk) relays_.sendVendorData(record);
}

void CallLinks::sendBroadcast(std::string payload) {
  broadcast_packet_t record = makeBroadcast(std::move(payload));
  if (!directPath_ || directPath_->sendBroadcastPacket3(record) != kOk) relays_.sendBroadcastPacket3(record);
}

void CallLinks::sendLegacyBroadcast(const std::string& payload) { relays_.sendBroadcastPacket(payload); }

bool CallLinks::isUp() const { return relays_.isLoggedIn() || isDirectPathUsable(); }

// Two streaming relays and a usable direct path count as 3.
int32_t CallLinks::activeCount() const { return relays_.getStreamingCount() + (isDirectPathUsable() ? 1 : 0); }

bool CallLinks::isDirectPathUsable() const { return directPath_ && directPath_->isP2PAvailable(); }

broadcast_packet_t CallLinks::makeBroadcast(std::string payload) {
  return makeRecord(call_.uid(), broadcastSeq_++, std::move(payload));
}

}  // namespace sorvan
