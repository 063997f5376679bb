// The network observer's account of one interval: summaries for the other users, inside a PNetOb, and details for the
// report service. `dQos` and `uQos` are the worst downlink and uplink loss over the sender's relay links, in percent.
#pragma once

#include <vector>

#include "commons/packet/packet.h"

namespace sorvan::rtc::netob {

// In place of a loss that nothing has measured.
inline constexpr uint32_t kNoLossData = 101;

struct p_lastmile_ob : packet_of<p_lastmile_ob, Service::observation, 2> {
  uint32_t uid = 0;
  uint32_t seq = 0;
  uint32_t codec = 0;     // an AudioCodecId, or 0
  uint32_t sPkCount = 0;  // audio packets sent
  uint32_t rPkCount = 0;  // and received, from all users
  uint32_t netType = 0;
  uint32_t poorDevice = 0;
  uint32_t PkLst = 0;       // of the latest receive statistics
  uint32_t frameLst = 0;    // the latest audio report's `loss`,
  uint32_t rtt = 0;         // its `delay`
  uint32_t jitter = 0;      // and its `bufferDelay`
  uint32_t frames = 0;      // per packet
  uint32_t interleave = 0;  // per packet
  uint32_t maxLst = 0;      // the latest audio report's `extra`
  uint32_t dQos = 0;
  uint32_t uQos = 0;

  static auto fields(auto& self) {
    return std::tie(self.uid, self.seq, self.codec, self.sPkCount, self.rPkCount, self.netType, self.poorDevice,
                    self.PkLst, self.frameLst, self.rtt, self.jitter, self.frames, self.interleave, self.maxLst,
                    self.dQos, self.uQos);
  }
};

struct SentVideo {
  uint32_t bwe = 0;
  uint32_t lost = 0;
  uint32_t rtt = 0;
  uint32_t kbps = 0;
  uint32_t fps = 0;
  uint32_t sendPk = 0;
  uint32_t qp = 0;
  uint32_t height = 0;
  uint32_t width = 0;

  static auto fields(auto& self) {
    return std::tie(self.bwe, self.lost, self.rtt, self.kbps, self.fps, self.sendPk, self.qp, self.height, self.width);
  }
};

// Over all remote users: the worst of the losses and times, the sum of the amounts, the last user's size.
struct ReceivedVideo {
  uint32_t lost3rd = 0;  // by the receive statistics
  uint32_t lost4th = 0;  // by the media library
  uint32_t rtt = 0;
  uint32_t kbps = 0;
  uint32_t fps = 0;
  uint32_t packets = 0;
  uint32_t qp = 0;
  uint32_t height = 0;
  uint32_t width = 0;

  static auto fields(auto& self) {
    return std::tie(self.lost3rd, self.lost4th, self.rtt, self.kbps, self.fps, self.packets, self.qp, self.height,
                    self.width);
  }
};

struct p_lastmile_video_ob : packet_of<p_lastmile_video_ob, Service::observation, 3> {
  uint32_t uid = 0;
  uint32_t seq = 0;
  uint32_t dQos = 0;
  uint32_t uQos = 0;
  SentVideo sent;
  ReceivedVideo received;

  static auto fields(auto& self) {
    return std::tie(self.uid, self.seq, self.dQos, self.uQos, self.sent, self.received);
  }
};

// The figures of p_lastmile_ob, for one remote user.
struct UserAudio {
  uint32_t uid = 0;
  uint32_t PkLst = 0;
  uint32_t frameLst = 0;
  uint32_t rtt = 0;
  uint32_t jitter = 0;
  uint32_t reserved1 = 0;
  uint32_t reserved2 = 0;
  uint32_t maxLst = 0;

  static auto fields(auto& self) {
    return std::tie(self.uid, self.PkLst, self.frameLst, self.rtt, self.jitter, self.reserved1, self.reserved2,
                    self.maxLst);
  }
};

struct p_lastmile_audio_stat : packet_of<p_lastmile_audio_stat, Service::observation, 4> {
  uint32_t uid = 0;
  uint32_t seq = 0;  // that of the same interval's summary
  uint32_t dQos = 0;
  uint32_t uQos = 0;
  uint32_t codec = 0;
  uint32_t frames = 0;
  uint32_t interleave = 0;
  uint32_t sPkCount = 0;
  uint32_t netType = 0;
  uint32_t poorDevice = 0;
  uint32_t cpu = 0;              // hundredths of a percent
  std::vector<UserAudio> users;  // by ascending uid

  static auto fields(auto& self) {
    return std::tie(self.uid, self.seq, self.dQos, self.uQos, self.codec, self.frames, self.interleave, self.sPkCount,
                    self.netType, self.poorDevice, self.cpu, self.users);
  }
};

struct UserVideo {
  uint32_t uid = 0;
  uint32_t lost3rd = 0;
  uint32_t lost4th = 0;
  uint32_t rtt = 0;
  uint32_t kbps = 0;
  uint32_t qp = 0;
  uint32_t height = 0;
  uint32_t width = 0;
  uint32_t streamType = 0;
  uint32_t packets = 0;
  uint32_t frames = 0;
  uint32_t complete = 0;  // frames of which every packet arrived
  uint32_t decSuc = 0;
  uint32_t decFail = 0;
  uint32_t render = 0;

  static auto fields(auto& self) {
    return std::tie(self.uid, self.lost3rd, self.lost4th, self.rtt, self.kbps, self.qp, self.height, self.width,
                    self.streamType, self.packets, self.frames, self.complete, self.decSuc, self.decFail, self.render);
  }
};

struct p_lastmile_video_stat : packet_of<p_lastmile_video_stat, Service::observation, 5> {
  uint32_t uid = 0;
  uint32_t seq = 0;  // that of the same interval's summary
  uint32_t dQos = 0;
  uint32_t uQos = 0;
  SentVideo sent;
  std::vector<UserVideo> users;  // by ascending uid

  static auto fields(auto& self) { return std::tie(self.uid, self.seq, self.dQos, self.uQos, self.sent, self.users); }
};

}  // namespace sorvan::rtc::netob
