/*
 * Goes through a service's relays, counts the media and vendor packets in each one's history and
 * then clears it. Media is also searched for a marker that shows whether its payload can still be
 * read.
 */
#include "standins/services/relay_view.h"

#include "sessions/packets/media_packets.h"
#include "standins/media_engine/control.h"
#include "standins/services/local_service.h"

namespace sorvan::standin {
namespace {

template <class... Packets>
void countMedia(const Relay& relay, uint32_t& count, uint32_t& inTheClear) {
  const auto look = [&](const auto& packets) {
    for (const auto& packet : packets) {
      ++count;
      // A payload that was encrypted on its way no longer shows the marker.
      if (packet.payload.find(kPayloadMarker) != std::string::npos) ++inTheClear;
    }
  };
  (look(relay.received<Packets>()), ...);
}

}  // namespace

RelayView& RelayView::operator+=(const RelayView& more) {
  audio += more.audio;
  video += more.video;
  messages += more.messages;
  inTheClear += more.inTheClear;
  return *this;
}

RelayView takeRelayView(LocalService& service) {
  RelayView view;
  for (Relay& relay : service.relays()) {
    // Retransmission answers count as well, so a packet that is sent again adds to the total
    // again.
    countMedia<PAudioData_v2, PAudioRexferRes_v2>(relay, view.audio, view.inTheClear);
    countMedia<PVideoData, PVideoData3, PVideoDataHigh, PVideoDataMedium, PVideoDataLow, PVideoRexferRes_v3>(
        relay, view.video, view.inTheClear);
    view.messages += relay.received<PVendorData>().size();
    // Clearing must wait until all counts for this relay are done, since they read the same
    // history.
    relay.clearHistory();
  }
  return view;
}

}  // namespace sorvan::standin
