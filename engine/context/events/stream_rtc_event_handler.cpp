#include "engine/context/events/stream_rtc_event_handler.h"

#include <span>

#include "commons/packet/packer.h"
#include "commons/util/c_string.h"
#include "engine/context/events/event_deliverer.h"
#include "engine/context/events/packed_events.h"

namespace sorvan {
namespace {

std::string bytesOf(const char* data, int length) {
  return data != nullptr && length > 0 ? std::string(data, length) : "";
}

}  // namespace

StreamRtcEventHandler::StreamRtcEventHandler(IRtcEngineEventHandler* handler, bool isEx)
    : deliverer_(std::make_shared<EventDeliverer>(handler, isEx)) {}

IRtcEngineEventHandler* StreamRtcEventHandler::getEventHandler() const { return deliverer_->handler(); }

bool StreamRtcEventHandler::isExHandler() const { return deliverer_->isEx(); }

bool StreamRtcEventHandler::onEvent(int eventId, std::string* payload) { return deliverer_->deliver(eventId, payload); }

template <class Event>
void StreamRtcEventHandler::raise(const Event& event) {
  packer out;
  out << event;
  if (!out.pack()) return;
  std::string payload(out.bytes());
  const bool hasFields = payload.size() > wire::kLengthSize;
  onEvent(Event::kId, hasFields ? &payload : nullptr);
}

void StreamRtcEventHandler::onJoinChannelSuccess(const char* channel, uint32_t uid, int elapsed) {
  raise(packed::JoinSuccess{or_empty(channel), uid, elapsed, /*first=*/true});
}

void StreamRtcEventHandler::onRejoinChannelSuccess(const char* channel, uint32_t uid, int elapsed) {
  raise(packed::JoinSuccess{or_empty(channel), uid, elapsed, /*first=*/false});
}

void StreamRtcEventHandler::onWarning(int code, const char* text) { raise(packed::Warning{code, or_empty(text)}); }

void StreamRtcEventHandler::onError(int code, const char* text) { raise(packed::Error{code, or_empty(text)}); }

void StreamRtcEventHandler::onAudioQuality(uint32_t uid, int quality, uint16_t delay, uint16_t lost) {
  raise(packed::AudioQuality{{uid, quality, delay, lost}});
}

void StreamRtcEventHandler::onAudioVolumeIndication(const AudioVolumeInfo* speakers, unsigned count, int totalVolume) {
  packed::AudioVolumeIndication event{totalVolume};
  for (const auto& speaker : std::span(speakers, speakers != nullptr ? count : 0)) {
    event.volumeByUid.emplace_back(speaker.uid, speaker.volume);
  }
  raise(event);
}

void StreamRtcEventHandler::onLeaveChannel(const RtcStats& stats) { raise(packed::LeaveChannel{{stats}}); }

void StreamRtcEventHandler::onRtcStats(const RtcStats& stats) { raise(packed::CallStats{{stats}}); }

void StreamRtcEventHandler::onMediaEngineNotice1105(const char* text, int a, int b) {
  raise(packed::MediaEngineNotice1105{{or_empty(text), a, b}});
}

void StreamRtcEventHandler::onMediaEngineNotice1107(const char* text, int a, int b) {
  raise(packed::MediaEngineNotice1107{{or_empty(text), a, b}});
}

void StreamRtcEventHandler::onLastmileQuality(int quality) { raise(packed::LastmileQuality{{quality}}); }

void StreamRtcEventHandler::onFirstLocalVideoFrame(int width, int height, int elapsed) {
  raise(packed::FirstLocalVideoFrame{{width, height, elapsed}});
}

void StreamRtcEventHandler::onFirstRemoteVideoDecoded(uint32_t uid, int width, int height, int elapsed) {
  raise(packed::FirstRemoteVideoDecoded{{uid, width, height, elapsed}});
}

void StreamRtcEventHandler::onFirstRemoteVideoFrame(uint32_t uid, int width, int height, int elapsed) {
  raise(packed::FirstRemoteVideoFrame{{uid, width, height, elapsed}});
}

void StreamRtcEventHandler::onUserJoined(uint32_t uid, int elapsed) { raise(packed::UserJoined{{uid, elapsed}}); }

void StreamRtcEventHandler::onUserOffline(uint32_t uid, int reason) { raise(packed::UserOffline{{uid, reason}}); }

void StreamRtcEventHandler::onUserMuteAudio(uint32_t uid, bool muted) { raise(packed::UserMuteAudio{{uid, muted}}); }

void StreamRtcEventHandler::onUserMuteVideo(uint32_t uid, bool muted) { raise(packed::UserMuteVideo{{uid, muted}}); }

void StreamRtcEventHandler::onUserEnableVideo(uint32_t uid, bool enabled) {
  raise(packed::UserEnableVideo{{uid, enabled}});
}

void StreamRtcEventHandler::onApiCallExecuted(const char* api, int result) {
  raise(packed::ApiCallExecuted{{or_empty(api), result}});
}

void StreamRtcEventHandler::onLocalVideoStats(const LocalVideoStats& stats) { raise(packed::LocalVideo{stats}); }

void StreamRtcEventHandler::onRemoteVideoStats(const RemoteVideoStats& stats) { raise(packed::RemoteVideo{stats}); }

void StreamRtcEventHandler::onCameraReady() { raise(packed::CameraReady{}); }

void StreamRtcEventHandler::onVideoStopped() { raise(packed::VideoStopped{}); }

void StreamRtcEventHandler::onConnectionLost() { raise(packed::ConnectionLost{}); }

void StreamRtcEventHandler::onConnectionInterrupted() { raise(packed::ConnectionInterrupted{}); }

void StreamRtcEventHandler::onRecordingServiceStatus(int status) { raise(packed::RecordingServiceStatus{{status}}); }

void StreamRtcEventHandler::onMediaEngineLoadSuccess() { raise(packed::MediaEngineLoadSuccess{}); }

void StreamRtcEventHandler::onMediaEngineStartCallSuccess() { raise(packed::MediaEngineStartCallSuccess{}); }

void StreamRtcEventHandler::onAudioTransportStats(uint32_t uid, uint16_t delay, uint16_t lost) {
  raise(packed::TransportStats{/*audio=*/true, uid, delay, lost});
}

void StreamRtcEventHandler::onVideoTransportStats(uint32_t uid, uint16_t delay, uint16_t lost) {
  raise(packed::TransportStats{/*audio=*/false, uid, delay, lost});
}

void StreamRtcEventHandler::onDataEvent14000(const char* data, int length) {
  if (data != nullptr && length > 0) raise(packed::Data{bytesOf(data, length)});
}

void StreamRtcEventHandler::onVendorMessage(uint32_t uid, const char* data, int length) {
  raise(packed::VendorMessage{uid, bytesOf(data, length)});
}

}  // namespace sorvan
