#pragma once

#include <cstddef>

namespace sorvan {

// The figures of a call that go to the report service. A "Rate" is per second, and a "Time" is in milliseconds per 50
// frames or packets. The ids under which they are reported are in counter_set.cpp.
enum class Counter {
  // The media library's audio path.
  recordingGlitches,
  playoutGlitches,
  recordingLevel,
  playoutLevel,
  recordingVolume,
  playoutVolume,
  recordingSampleRate,
  playoutSampleRate,
  echoDelayMs,
  echoReturnLossDb,
  deviceDelayMs,
  outputRoute,
  recordedFrameRate,
  playedFrameRate,
  processedFrameRate,
  mixedFrameRate,
  recordingCallbackRate,
  playoutCallbackRate,
  audioEncodedFrameRate,
  audioDecodedFrameRate,
  audioEncodeTime,
  audioDecodeTime,
  framesPerPacket,
  interleavesPerPacket,

  // The playout of the remote users' audio. The rates are their mean.
  playoutUnderruns,
  playoutPacketRate,
  playoutLostPacketRate,
  playoutDecodedFrameRate,
  playoutConcealedFrameRate,
  playoutFrameRate,

  // The local video.
  captureWidth,
  captureHeight,
  capturedFrameRate,
  preprocessedFrameRate,
  videoEncodedFrameRate,
  localDroppedFrameRate,
  localRenderedFrameRate,
  videoEncodeTime,
  highPacketRate,
  highFrameRate,
  highKbps,
  lowPacketRate,
  lowFrameRate,
  lowKbps,

  // The remote users' video, summed over them.
  decoderPacketRate,
  failedFrameRate,
  videoDecodedFrameRate,
  remoteDroppedFrameRate,
  remoteRenderedFrameRate,
  videoDecodeTime,

  // How steadily the library hands over what it has encoded.
  audioSendStalls,
  maxAudioHandOverGapMs,
  maxVideoHandOverGapMs,

  // The packets that pass the call manager.
  audioCodec,
  videoCodec,
  audioSentKbps,
  audioReceivedKbps,
  regularAudioSentRate,
  audioFrameSentRate,
  otherAudioSentRate,
  audioReceivedRate,
  audioSendFailures,
  audioPacketsConsumed,
  videoSentRate,
  videoReceivedRate,
  videoSendFailures,
  videoPacketsConsumed,

  // Their time in the filter chains, and in the application's observer or the encryption.
  audioSendChainTime,
  audioReceiveChainTime,
  videoSendChainTime,
  videoReceiveChainTime,
  audioSendStageTime,
  audioReceiveStageTime,
  videoSendStageTime,
  videoReceiveStageTime,

  // The traffic of the whole engine, then some shares of it.
  txKbps,
  rxKbps,
  txKilobytes,
  rxKilobytes,
  txPacketRate,
  rxPacketRate,
  p2pKbps,
  broadcastSentKbps,
  broadcastReceivedKbps,
  reportKbps,

  // The health of this device since the last report.
  queueProcessed,
  maxQueueDelayMs,
  maxQueued,
  maxTimerJitterMs,

  // The service knows these, but nothing measures them.
  maxAppCpu,
  maxTotalCpu,
  serverProbeMs,
  gatewayProbeMs,
  reserved1,
  reserved2,
  reserved3,

  // The call.
  muteFlags,
  p2pDelayMs,
  remoteUsers,
  networkType,
  lastErrorCode,
};

inline constexpr size_t kCounterCount = static_cast<size_t>(Counter::lastErrorCode) + 1;

}  // namespace sorvan
