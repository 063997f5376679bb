// Every event of the application: its id, the one list of fields that packs and unpacks it, and the call it ends in.
// Applications read these bytes, as sorvan/event_id.h describes them.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/context/events/event_deliverer.h"

namespace sorvan::packed {

using Plain = IRtcEngineEventHandler;
using Extended = IRtcEngineEventHandlerEx;

// How an argument of a handler's operation travels, and how it is lent out again.
template <class Parameter>
using Field = std::conditional_t<std::is_same_v<Parameter, const char*>, std::string, Parameter>;

// Being no template, this overload wins over the next one for a std::string. The pointer is good
// only while the event exists, that is, during the handler's call.
inline const char* lend(const std::string& text) { return text.c_str(); }
auto lend(auto number) { return number; }

// An event whose fields are just the arguments of its operation.
template <RtcEventId Id, auto Operation>
struct Direct;

// Takes the operation's signature apart to derive the fields from it. The parameters' order and
// types are therefore the packed layout: changing a handler's signature changes the bytes that
// applications read. For example, an operation with (const char*, int) travels as a string
// followed by an int.
template <RtcEventId Id, class Handler, class... Parameters, void (Handler::*Operation)(Parameters...)>
struct Direct<Id, Operation> {
  static constexpr RtcEventId kId = Id;
  std::tuple<Field<Parameters>...> arguments;

  // `self` may be const or not, so the same list yields references to read from when packing and
  // to write to when unpacking. The other events' fields() work the same way.
  static auto fields(auto& self) { return std::tie(self.arguments); }
  void deliver(EventDeliverer& to) const {
    // A string argument arrives as a pointer to its text, and an empty one as "" rather than null.
    std::apply([&](const auto&... argument) { to.call(Operation, lend(argument)...); }, arguments);
  }
};

using MediaEngineLoadSuccess = Direct<kEventMediaEngineLoadSuccess, &Extended::onMediaEngineLoadSuccess>;
using CameraReady = Direct<kEventCameraReady, &Plain::onCameraReady>;
using MediaEngineStartCallSuccess = Direct<kEventMediaEngineStartCallSuccess, &Extended::onMediaEngineStartCallSuccess>;
using VideoStopped = Direct<kEventVideoStopped, &Plain::onVideoStopped>;
using AudioQuality = Direct<kEventAudioQuality, &Plain::onAudioQuality>;
using MediaEngineNotice1105 = Direct<kEventMediaEngineNotice1105, &Plain::onMediaEngineNotice1105>;
using ApiCallExecuted = Direct<kEventApiCallExecuted, &Plain::onApiCallExecuted>;
using MediaEngineNotice1107 = Direct<kEventMediaEngineNotice1107, &Plain::onMediaEngineNotice1107>;
using LastmileQuality = Direct<kEventLastmileQuality, &Plain::onLastmileQuality>;
using UserOffline = Direct<kEventUserOffline, &Plain::onUserOffline>;
using UserJoined = Direct<kEventUserJoined, &Plain::onUserJoined>;
using UserMuteAudio = Direct<kEventUserMuteAudio, &Plain::onUserMuteAudio>;
using UserMuteVideo = Direct<kEventUserMuteVideo, &Plain::onUserMuteVideo>;
using UserEnableVideo = Direct<kEventUserEnableVideo, &Plain::onUserEnableVideo>;
using FirstRemoteVideoFrame = Direct<kEventFirstRemoteVideoFrame, &Plain::onFirstRemoteVideoFrame>;
using FirstLocalVideoFrame = Direct<kEventFirstLocalVideoFrame, &Plain::onFirstLocalVideoFrame>;
using FirstRemoteVideoDecoded = Direct<kEventFirstRemoteVideoDecoded, &Plain::onFirstRemoteVideoDecoded>;
using ConnectionLost = Direct<kEventConnectionLost, &Plain::onConnectionLost>;
using ConnectionInterrupted = Direct<kEventConnectionInterrupted, &Plain::onConnectionInterrupted>;
using RecordingServiceStatus = Direct<kEventRecordingServiceStatus, &Plain::onRecordingServiceStatus>;

// Holds an id that has no fields and no typed call. Its route makes the id a known one, but only
// an extended handler's onEvent() gets to see the event.
template <RtcEventId Id>
struct Reserved {
  static constexpr RtcEventId kId = Id;

  static auto fields(auto&) { return std::tie(); }
  void deliver(EventDeliverer&) const {}
};

// A code with an optional text, for operations that take both.
template <RtcEventId Id, auto Operation>
struct Trouble {
  static constexpr RtcEventId kId = Id;
  int code;
  std::string text;

  static auto fields(auto& self) { return std::tie(self.code, self.text); }
  // Unlike in Direct, an empty text becomes null here: code 5 with "" ends in a call with (5,
  // nullptr).
  void deliver(EventDeliverer& to) const { to.call(Operation, code, text.empty() ? nullptr : text.c_str()); }
};

using Error = Trouble<kEventError, &Plain::onError>;
using Warning = Trouble<kEventWarning, &Plain::onWarning>;

// One id serves two operations, and the first field tells which. Both belong to the extended
// interface, so call() skips them for a plain handler.
struct TransportStats {
  static constexpr RtcEventId kId = kEventTransportStats;
  bool audio;
  uint32_t uid;
  uint16_t delay;
  uint16_t lost;

  static auto fields(auto& self) { return std::tie(self.audio, self.uid, self.delay, self.lost); }
  void deliver(EventDeliverer& to) const {
    to.call(audio ? &Extended::onAudioTransportStats : &Extended::onVideoTransportStats, uid, delay, lost);
  }
};

// First joins and rejoins share this id and differ only in `first`, which travels last and is not
// passed on: the handler learns it from which operation is called.
struct JoinSuccess {
  static constexpr RtcEventId kId = kEventJoinSuccess;
  std::string channel;
  uint32_t uid;
  int elapsed;
  bool first;

  static auto fields(auto& self) { return std::tie(self.channel, self.uid, self.elapsed, self.first); }
  void deliver(EventDeliverer& to) const {
    to.call(first ? &Plain::onJoinChannelSuccess : &Plain::onRejoinChannelSuccess, channel.c_str(), uid, elapsed);
  }
};

// The processor figures do not travel.
struct StatsRecord : RtcStats {
  // Not part of RtcStats, but it takes up its place in the bytes between networkQuality and
  // userCount, so it has to stay in the list.
  uint64_t reserved = 0;

  // Inherited by both events below, which therefore have the same layout and differ only in their
  // id and their calls.
  static auto fields(auto& self) {
    return std::tie(self.duration, self.txBytes, self.rxBytes, self.txKbps, self.rxKbps, self.networkQuality,
                    self.reserved, self.userCount);
  }
};

struct LeaveChannel : StatsRecord {
  static constexpr RtcEventId kId = kEventLeaveChannel;

  // The record is a local of unpackAndDeliver(), so it is gone once the handler has returned.
  void deliver(EventDeliverer& to) const { to.call(&Plain::onLeaveChannel, *this); }
};

struct CallStats : StatsRecord {
  static constexpr RtcEventId kId = kEventRtcStats;

  void deliver(EventDeliverer& to) const {
    // Two calls from one event, each admitted on its own: with a networkQuality of 3 the handler
    // gets onRtcStats() and then onLastmileQuality(3), unless a close comes between them.
    to.call(&Plain::onRtcStats, *this);
    to.call(&Plain::onLastmileQuality, networkQuality);
  }
};

struct LocalVideo : LocalVideoStats {
  static constexpr RtcEventId kId = kEventLocalVideoStats;

  // Only the listed members travel. Any other member of the base would reach the handler with its
  // initial value, so a new figure has to be added here too.
  static auto fields(auto& self) { return std::tie(self.sentKbps, self.sentFrameRate); }
  void deliver(EventDeliverer& to) const { to.call(&Plain::onLocalVideoStats, *this); }
};

struct RemoteVideo : RemoteVideoStats {
  static constexpr RtcEventId kId = kEventRemoteVideoStats;

  // The order is the layout of the bytes, with the uid in front; it does not depend on the order
  // in which the base declares its members.
  static auto fields(auto& self) {
    return std::tie(self.uid, self.figure1, self.figure2, self.figure3, self.receivedKbps, self.receivedFrameRate);
  }
  void deliver(EventDeliverer& to) const { to.call(&Plain::onRemoteVideoStats, *this); }
};

struct AudioVolumeIndication {
  static constexpr RtcEventId kId = kEventAudioVolumeIndication;
  int totalVolume;
  // Pairs of uid and volume, in that order. They travel in this form and are turned into
  // AudioVolumeInfo only on delivery.
  std::vector<std::pair<uint32_t, uint32_t>> volumeByUid;

  static auto fields(auto& self) { return std::tie(self.totalVolume, self.volumeByUid); }
  void deliver(EventDeliverer& to) const {
    std::vector<AudioVolumeInfo> speakers;
    speakers.reserve(volumeByUid.size());
    for (const auto& [uid, volume] : volumeByUid) speakers.push_back({uid, volume});
    // The handler gets an array and its length: the pairs {7, 40} and {9, 12} become two entries
    // with a count of 2. Without speakers it gets null and 0, chosen explicitly because data() of
    // an empty vector need not be null. The array is local, so it lasts only for the call.
    to.call(&Plain::onAudioVolumeIndication, speakers.empty() ? nullptr : speakers.data(), speakers.size(),
            totalVolume);
  }
};

struct Data {
  static constexpr RtcEventId kId = kEventData;
  std::string data;

  static auto fields(auto& self) { return std::tie(self.data); }
  // The size goes along because the bytes may contain zeros; the handler must not take them for a
  // C string.
  void deliver(EventDeliverer& to) const { to.call(&Extended::onDataEvent14000, data.data(), data.size()); }
};

struct VendorMessage {
  static constexpr RtcEventId kId = kEventVendorMessage;
  uint32_t uid;
  std::string data;

  static auto fields(auto& self) { return std::tie(self.uid, self.data); }
  // As with Data, pointer and size describe raw bytes that are valid only during the call.
  void deliver(EventDeliverer& to) const { to.call(&Extended::onVendorMessage, uid, data.data(), data.size()); }
};

}  // namespace sorvan::packed
