/*
 * Receives the video library's callbacks on its threads and moves the work to the worker. Encoded
 * frames and RTCP become packets on the video lane, and go out only while the call is connected.
 * First frames, statistics and stream requests go through the event lane, and whatever needs the
 * peer list is checked there, on the worker. Interruptions and view sizes are only logged.
 */
#include "media/bridge/video_listener.h"

#include <utility>

#include "commons/time/elapsed.h"
#include "engine/context/call_context.h"
#include "engine/context/events/rtc_engine_notification.h"
#include "media/bridge/media_lane.h"
#include "media/bridge/media_reports.h"
#include "media/call/peer_manager.h"
#include "media/packets/control_packets.h"
#include "media/quality/call_stat.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

// Keeps the low 24 bits, so frame 0x1000005 goes out as 5.
constexpr uint32_t kFrameNumberMask = 0xFFFFFF;

// The library may still speak of somebody who has just gone offline.
bool isInChannel(const CallContext& context, uint32_t uid) {
  // Without a peer manager nobody counts as present.
  return context.peerManager() && context.peerManager()->hasPeer(uid);
}

}  // namespace

void VideoListener::resetSequences() {
  for (auto& sequence : sequences_) sequence = 0;
}

void VideoListener::noteCaptureStart() { captureStartTick_ = tick_ms(); }

int VideoListener::sendVideo(const VideoFramePacket& frame) {
  // An empty frame is reported as sent, and uses up no sequence number.
  if (!frame.data || frame.length == 0) return kOk;
  // Taken once and carried along with the packet, so the filling, the checks and the sink all
  // belong to the same route, even if the call's route changes meanwhile.
  auto route = videoLane_.connectedRoute();
  if (!route) return -kErrNotReady;
  const uint64_t now = tick_ms();
  handOvers_.note(now);

  video_packet_t packet;
  // Only streams 0 and 1 have a counter; the check keeps another stream number from reading past
  // the array. The 16-bit count goes from 65535 back to 0.
  if (frame.stream < sequences_.size()) packet.seq = sequences_[frame.stream]++;
  packet.length = frame.length;
  packet.ts = now;
  route->fill(packet.payload, frame.data, frame.length);
  packet.info = frame.frameNumber & kFrameNumberMask;
  packet.kind = frame.kind;
  packet.stream = frame.stream;
  packet.mark1 = frame.packetCount;
  packet.mark2 = frame.packetIndex;
  packet.codec = frame.codec;
  packet.flags = frame.flags;
  packet.ext = frame.extension;
  videoLane_.send(std::move(route), std::move(packet), &LocalMediaSink::onLocalVideoPacket);
  // Also returned when the route's check in send() drops the packet.
  return kOk;
}

int VideoListener::sendRtcp(uint32_t uid, const void* data, uint16_t length) {
  auto route = videoLane_.connectedRoute();
  if (!route) return -kErrNotReady;
  if (!data) return -kErrInvalidArgument;

  PVideoRtcp rtcp;
  rtcp.target = uid;
  rtcp.rtcp.assign(static_cast<const char*>(data), length);
  // Packed here, on the library's thread, so the queued task holds its own bytes and not `data`.
  auto packed = pack_to_string(rtcp);
  if (!packed) return -kErrInvalidArgument;
  videoLane_.toWorker([route = std::move(route), packed = std::move(*packed)] {
    if (route->sink) route->sink->sendVideoRtcp(packed);
  });
  // Success is the number of bytes taken, not kOk.
  return length;
}

void VideoListener::onFirstLocalFrame(int width, int height) {
  eventLane_.toWorker([this, width, height] {
    // The time is worked out on the worker, because captureStartTick_ belongs to it. Any wait in
    // the queue is therefore included.
    context_.signals().firstVideoFrame.emit(/*local=*/true, 0, width, height, ms_since(captureStartTick_));
  });
}

void VideoListener::onFirstRemoteFrame(uint32_t uid, int width, int height) {
  eventLane_.toWorker([this, uid, width, height] { announceRemoteFrame(uid, width, height); });
}

void VideoListener::announceRemoteFrame(uint32_t uid, int width, int height) {
  // Asked when the task runs and not when it was queued, since the user can leave in between.
  if (!isInChannel(context_, uid)) return;
  context_.signals().firstVideoFrame.emit(/*local=*/false, uid, width, height, ms_since(context_.joinTime()));
}

void VideoListener::onRemoteFrameDecoded(uint32_t uid, int width, int height) {
  eventLane_.toWorker([this, uid, width, height] { announceDecodedFrame(uid, width, height); });
}

void VideoListener::announceDecodedFrame(uint32_t uid, int width, int height) {
  if (!isInChannel(context_, uid)) return;
  // Rendering is asked for before the application hears of the frame.
  context_.mediaEngine()->startRender(uid);
  context_.notification().onRemoteFirstFrameDecoded(uid, width, height, ms_since(context_.joinTime()));
}

void VideoListener::onRemoteVideoInterrupted(uint32_t uid) {
  log(LogLevel::info, "[che] remote video interrupted, uid %u", uid);
}

void VideoListener::onViewSizeChanged(uint32_t uid, int width, int height) {
  log(LogLevel::info, "[che] user %u view size change to: %d x %d", uid, width, height);
}

void VideoListener::onVideoStatistics(const LocalVideoStatistics& local, const RemoteVideoStatistics* remotes,
                                      int count) {
  if (!context_.connected()) return;
  // A negative count would become a huge size_t. With -1, or with no array, the span is empty and
  // only the local figures are published.
  const size_t remoteCount = remotes && count > 0 ? count : 0;
  // The statistics are built before queueing, so the task does not read the library's arrays
  // later.
  eventLane_.toWorker(
      [this, stats = makeVideoStats(local, {remotes, remoteCount})]() mutable { publishStatistics(stats); });
}

void VideoListener::publishStatistics(PVideoStats& stats) {
  const PeerManager* peers = context_.peerManager();
  if (!peers) return;

  // Users who left while the task waited are taken out before anyone sees the list.
  std::erase_if(stats.remotes, [peers](const PVideoStats::Remote& remote) { return !peers->hasPeer(remote.uid); });
  for (PVideoStats::Remote& remote : stats.remotes) {
    bool muted = false;
    // The call tells whether the state is known and `muted` what it is; the flag needs both. It is
    // set before the signal, so that listeners see it.
    if (peers->isVideoMuted(remote.uid, muted) && muted) remote.flags |= PVideoStats::Remote::kMuted;
  }
  context_.signals().videoStats.emit(stats);
  if (CallStat* callStat = context_.callStat()) callStat->onVideoStats(stats.localSummary, stats.remoteSummary);
}

void VideoListener::onStreamRequest(uint32_t uid, int stream) {
  // The range is checked before anything is queued; the switch itself is made on the worker.
  if (stream < kVideoStreamHigh || stream > kVideoStreamMedium || !context_.connected()) return;
  eventLane_.toWorker([this, uid, stream] { context_.switchRemoteVideoStream(uid, stream); });
}

}  // namespace sorvan
