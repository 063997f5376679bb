#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

#include "media/packets/audio_report.h"
#include "media/quality/observer/link_watch.h"
#include "media/quality/observer/tactic_rule.h"
#include "media/quality/observer/video_user_stat.h"

namespace sorvan::rtc::netob {

// What a summary says of its sender.
struct Sender {
  uint32_t uid = 0;
  int32_t networkType = kNetworkUnknown;
  bool poorDevice = false;
  uint32_t cpu = 0;
  LinkLoss loss;
};

template <class Brief, class Detail>
struct Summary {
  Brief brief;    // for the other users
  Detail detail;  // for the report service
};

using AudioSummary = Summary<p_lastmile_ob, p_lastmile_audio_stat>;
using VideoSummary = Summary<p_lastmile_video_ob, p_lastmile_video_stat>;

// Collects what the media of a call does during one interval, and puts it into packets.
class SummaryBuilder {
 public:
  // On the path of every packet, sent or received.
  void count(const audio_packet_t& packet);
  void count(const video_packet_t& packet);

  void onAudioReceiveStat(uint32_t uid, const simple_receive_stat_data& stat);
  void onVideoReceiveStat(uint32_t uid, const simple_receive_stat_data& stat);
  void onAudioReport(const PAudioReport_v4& report);
  void onVideoStats(const PVideoStats& stats);

  // Each logs its summary and uses up a sequence number.
  AudioSummary summarizeAudio(const Sender& sender, const TacticRule& tactic);
  VideoSummary summarizeVideo(const Sender& sender);

  // A user who falls silent, or leaves, stays listed with zero figures for the rest of the call.
  void startInterval();

 private:
  struct AudioUserStat {
    uint32_t PkLst = 0;
    uint32_t frameLst = 0;
    uint32_t rtt = 0;
    uint32_t jitter = 0;
    uint32_t maxLst = 0;
  };

  struct Interval {
    uint32_t audioSent = 0;
    uint32_t audioReceived = 0;
    AudioUserStat latestAudio;  // of whichever user
    uint32_t videoBytesSent = 0;
    SentVideo localVideo;  // by the media library
  };

  // Of the high stream.
  struct SendPosition {
    uint32_t frame = 0;
    uint16_t seq = 0;
  };

  std::vector<UserVideo> summarizeVideoUsers(const LinkLoss& loss) const;
  void logSentVideo(const p_lastmile_video_stat& detail) const;

  Interval interval_;
  std::map<uint32_t, AudioUserStat> audioUsers_;
  std::unordered_map<uint32_t, VideoUserStat> videoUsers_;  // looked up for every video packet
  SendPosition sent_;
  SendPosition sentBeforeInterval_;
  uint64_t lastAudioTick_ = 0;
  uint64_t lastVideoTick_ = 0;
  uint32_t audioSeq_ = 0;
  uint32_t videoSeq_ = 0;
};

}  // namespace sorvan::rtc::netob
