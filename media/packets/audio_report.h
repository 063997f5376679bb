#pragma once

#include "commons/packet/packet.h"
#include "media/packets/receive_stat_data.h"

namespace sorvan {

// How the audio of `peer` plays here, as the media library sees it. Travels inside a PUserReport.
struct PAudioReport_v4 : packet_of<PAudioReport_v4, Service::relay, 35> {
  uint32_t cid = 0;
  uint32_t uid = 0;
  uint32_t peer = 0;
  AudioReportStat stat;      // its start is wall-clock time
  uint16_t delay = 0;        // ms in the network
  uint16_t bufferDelay = 0;  // ms in the playout buffer
  uint16_t loss = 0;
  uint16_t extra = 0;

  static auto fields(auto& self) {
    return std::tie(self.cid, self.uid, self.peer, self.stat, self.delay, self.bufferDelay, self.loss, self.extra);
  }
};

}  // namespace sorvan
