// The engine's own parameters, with their keys and defaults. Components read them as members, on the worker thread.
#pragma once

#include <cstdint>
#include <string>

#include "engine/context/parameters/parameter_helper.h"
#include "engine/context/parameters/parameter_keys.h"
#include "sorvan/rtc_engine.h"

namespace sorvan {

// The value of "rtc.channel_mode" that lets two users talk directly.
inline constexpr int32_t kChannelModeP2P = 3;

inline constexpr int32_t kDefaultMinPlayoutDelayMs = 100;

// -1 leaves a figure to the media library.
struct AudioParameters {
  ParameterRegistry& registry;

  ParameterHelperWithSink<bool> muteMe{registry, keys::kAudioMuteMe, false};
  ParameterHelperWithSink<bool> mutePeers{registry, "rtc.audio.mute_peers", false};
  TriggerParameterHelperWithSink<JsonWrapper> mutePeer{registry, "rtc.audio.mute_peer"};  // {"uid": 7, "mute": true}
  ParameterHelper<std::string> codec{registry, "rtc.audio.codec"};
  ParameterHelper<int32_t> dtx{registry, "rtc.audio.dtx", 2};
  ParameterHelper<int32_t> framesPerPacket{registry, "rtc.audio.frames_per_packet", -1};
  ParameterHelper<int32_t> interleavesPerPacket{registry, "rtc.audio.interleaves_per_packet", -1};
  ParameterHelper<int32_t> minPlayoutDelay{registry, "rtc.audio.min_playout_delay", kDefaultMinPlayoutDelayMs};
  ParameterHelper<int32_t> maxPlayoutDelay{registry, "rtc.audio.max_playout_delay", -1};
};

struct VideoParameters {
  ParameterRegistry& registry;

  ParameterHelperWithSink<bool> muteMe{registry, keys::kVideoMuteMe, false};
  ParameterHelperWithSink<bool> mutePeers{registry, "rtc.video.mute_peers", false};
  TriggerParameterHelperWithSink<JsonWrapper> mutePeer{registry, "rtc.video.mute_peer"};  // {"uid": 7, "mute": true}
  ParameterHelperWithSink<bool> capture{registry, keys::kVideoCapture, true};
  ParameterHelperWithSink<bool> enabled{registry, keys::kVideoEnabled, false};
  ParameterHelperWithSink<bool> preview{registry, keys::kVideoPreview, false};
  ParameterHelper<int32_t> bitrateLimit{registry, "rtc.video.bitrate_limit", -1};
  ParameterHelperWithSink<int32_t> profile{registry, keys::kVideoProfile, 30};
  ParameterHelperWithSink<std::string> codec{registry, "rtc.video.codec"};
};

// Periods are in milliseconds.
struct ConnectionParameters {
  ParameterRegistry& registry;

  ParameterHelper<int32_t> connectionLostPeriod{registry, "rtc.connection_lost_period", 10000};
  ParameterHelper<int32_t> peerOfflinePeriod{registry, "rtc.peer.offline_period", 10000};
  ParameterHelper<int32_t> channelMode{registry, "rtc.channel_mode", 0};
  ParameterHelper<uint16_t> kavcPort{registry, "rtc.kavc_port", 0};  // 0 for the directory's usual ports
  ParameterHelper<uint16_t> kavPort{registry, "rtc.kav_port", 4001};
  ParameterHelperWithSink<bool> lastmileTest{registry, keys::kLastmileTest, false};
  ParameterHelper<bool> transportVendorMessage{registry, keys::kTransportVendorMessage, false};
  ListParameterHelper kavcList{registry, "rtc.kavc_list"};  // in place of the built-in directory servers
  ListParameterHelper kavList{registry, "rtc.kav_list"};    // in place of the relay servers that the directory names
  ListParameterHelper iceList{registry, "rtc.ice_list"};
  TriggerParameterHelperWithSink<std::string> renewDynamicKey{registry, keys::kRenewDynamicKey};
  ParameterHelper<JsonWrapper> netob{registry, "rtc.netob"};  // the tactics configuration
  ParameterHelper<JsonWrapper> iceList2{registry, "rtc.ice_list2"};
  ParameterHelper<bool> resend{registry, "rtc.resend", true};
};

struct SessionParameters {
  ParameterRegistry& registry;

  ParameterHelper<bool> audioQualityIndication{registry, "rtc.audio_quality_indication", true};
  ParameterHelper<bool> transportQualityIndication{registry, "rtc.transport_quality_indication", false};
  ParameterHelper<bool> compatibleMode{registry, "rtc.compatible_mode", true};
  ParameterHelper<int32_t> clientType{registry, "rtc.client_type", 1};
  ParameterHelperWithSink<int32_t> channelProfile{registry, keys::kChannelProfile, kChannelProfileFree};
  ParameterHelper<std::string> masterKey{registry, keys::kMasterKey};  // empty for no encryption
};

struct CallParameters {
  explicit CallParameters(ParameterRegistry& registry);
  ~CallParameters();

  // Forgets what holds for one call only: the mutes and the master key. Every other value outlasts a call.
  void resetCallScoped();

  AudioParameters audio;
  VideoParameters video;
  ConnectionParameters connection;
  SessionParameters session;
};

}  // namespace sorvan
