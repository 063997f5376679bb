#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "sorvan/media/video_engine.h"
#include "standins/media_engine/arrivals.h"
#include "standins/media_engine/payload.h"

namespace sorvan::standin {

// The users whose video arrives or is to be shown, for any thread. A frame counts as decoded with its last packet.
class RemoteVideos {
 public:
  void onPacket(uint32_t uid, const PayloadHeader& header);
  void startRender(uint32_t uid);
  void forget(uint32_t uid);
  void forgetAll();
  bool isRendering() const;

  void announceFirstFrames(IVideoListener& listener);
  // Those whose packets have arrived.
  std::vector<uint32_t> senders() const;
  // Since the last time.
  std::vector<RemoteVideoStatistics> takeStatistics();

 private:
  struct Period {
    Arrivals arrivals;
    uint32_t bytes = 0;
    uint16_t frames = 0;
  };

  struct User {
    PayloadHeader latest;
    Period period;
    bool isRendered = false;
    bool isDecodingAnnounced = false;
    bool isShowingAnnounced = false;

    bool hasSent() const { return latest.length != 0; }
  };

  mutable std::mutex mutex_;
  std::map<uint32_t, User> users_;
};

}  // namespace sorvan::standin
