#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "sessions/link_listener.h"
#include "sessions/link_peers.h"

namespace sorvan::test {

// Stands where the call does for a link: keeps what it hears, and answers what the test has put in.
struct RecordingListener final : LinkListener, LinkPeers {
  using LinkState = std::pair<int32_t /*link*/, int32_t /*code*/>;

  // Runs whenever a link tells of its state or of an arrival, which is when a call may act on its links.
  std::function<void()> react;

  std::vector<LinkState> states;
  std::vector<int32_t> joins;
  std::vector<audio_packet_t> audio;
  std::vector<video_packet_t> video;
  std::vector<broadcast_packet_t> broadcasts;
  std::vector<broadcast_packet_t> olderBroadcasts;
  std::vector<broadcast_packet_t> vendorMessages;
  std::vector<std::pair<uint32_t, int32_t>> keyFrameRequests;
  int rttUpdates = 0;
  uint32_t broadcastBytesSent = 0;
  uint32_t broadcastBytesReceived = 0;
  std::map<uint32_t, uint16_t> peerRtts;
  int32_t videoRtt = 0;
  std::map<uint32_t, uint32_t> videoBytes;

  size_t users = 0;
  std::map<uint16_t, audio_packet_t> sentAudio;
  std::map<uint16_t, video_packet_t> sentVideo;
  std::map<uint32_t, int32_t> wantedStreams;

  void onLinkStateChanged(int32_t link, int32_t code) override { hear(states, {link, code}); }
  void onLinkJoined(int32_t link) override { hear(joins, link); }
  void onAudioPacket(audio_packet_t& packet) override { hear(audio, packet); }
  void onVideoPacket(video_packet_t& packet) override { hear(video, packet); }
  void onBroadcastPacket(broadcast_packet_t& packet) override { hear(broadcasts, packet); }
  void dispatchBroadcastPacket(broadcast_packet_t& packet, bool viaChain) override {
    hear(viaChain ? broadcasts : olderBroadcasts, packet);
  }
  void onVendorPacket(broadcast_packet_t& packet) override { hear(vendorMessages, packet); }
  void onKeyFrameRequest(uint32_t uid, int32_t stream) override { hear(keyFrameRequests, {uid, stream}); }
  void updateRtt() override { ++rttUpdates; }
  void onBroadcastSent(uint32_t bytes) override { broadcastBytesSent += bytes; }
  void onBroadcastReceived(uint32_t bytes) override { broadcastBytesReceived += bytes; }
  bool findSentAudio(uint16_t seq, audio_packet_t& packet) override { return find(sentAudio, seq, packet); }
  bool findSentVideo(uint16_t seq, video_packet_t& packet) override { return find(sentVideo, seq, packet); }
  LinkPeers& peers() override { return *this; }

  size_t peerCount() const override { return users; }
  // Misses whatever a short step forward has skipped.
  bool trackPacketSequence(const audio_packet_t& packet, uint16_t lastSeq, std::set<uint16_t>& missing) override {
    if (static_cast<uint16_t>(packet.seq - lastSeq) > 10 || packet.seq == lastSeq) return false;
    while (++lastSeq != packet.seq) missing.insert(lastSeq);
    return !missing.empty();
  }
  bool getVideoStreamType(uint32_t uid, int32_t& stream) override { return find(wantedStreams, uid, stream); }
  bool setPeerRtt(uint32_t uid, uint16_t rtt) override {
    peerRtts[uid] = rtt;
    return true;
  }
  void setVideoRtt(int32_t rtt) override { videoRtt = rtt; }
  void updateVideoRecvStat(const PVideoStats::Remote& remote) override { videoBytes[remote.uid] += remote.bytes; }
  uint32_t getVideoRecvAccum(uint32_t uid) override { return videoBytes[uid]; }

 private:
  template <class T>
  void hear(std::vector<T>& heard, const T& what) {
    heard.push_back(what);
    if (react) react();
  }

  static bool find(const auto& table, auto key, auto& value) {
    const auto found = table.find(key);
    if (found != table.end()) value = found->second;
    return found != table.end();
  }
};

}  // namespace sorvan::test
