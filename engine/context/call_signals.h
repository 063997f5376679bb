#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "commons/signal/signal.h"

namespace sorvan {

struct address_info_v2;
struct CmdJoinChannel;
struct EndpointQualityData;
struct KavcEventData;
struct KavEventData;
struct KavQosData;
struct PAudioReport_v4;
struct perf_counter_data;
struct PPresenterReport;
struct PSpeakerReport;
struct PVideoStats;
struct simple_receive_stat_data;

// Where the components of a call meet: whoever knows of an event emits it here, on the worker thread, without knowing
// who listens. A receiver copies what it wants to keep.
struct CallSignals {
  // The course of a call.
  sigslot::signal<const CmdJoinChannel&> joinChannel;
  sigslot::signal<> createChannelAgain;  // no relay server is left to try
  sigslot::signal<const KavcEventData&> kavcEvent;
  sigslot::signal<const KavEventData&> kavEvent;
  sigslot::signal<> requestKavList;  // relay servers without a channel, for the echo and last-mile tests
  sigslot::signal<> leaveChannel;    // also ends an echo test
  sigslot::signal<int32_t /*linkId*/> linkJoined;

  // Remote users.
  sigslot::signal<uint32_t /*uid*/, int32_t /*elapsedMs*/> userJoined;
  sigslot::signal<uint32_t /*uid*/, int32_t /*reason*/> userOffline;
  sigslot::signal<uint32_t /*uid*/, bool /*muted*/> userMuteAudio;
  sigslot::signal<uint32_t /*uid*/, bool /*muted*/> userMuteVideo;
  sigslot::signal<uint32_t /*uid*/, bool /*enabled*/> userEnableVideo;

  // Quality.
  sigslot::signal<int32_t /*quality*/> lastmileQuality;
  sigslot::signal<uint32_t /*uid*/, const simple_receive_stat_data&> audioReceiveStat;
  sigslot::signal<uint32_t /*uid*/, const simple_receive_stat_data&> videoReceiveStat;
  sigslot::signal<const PAudioReport_v4&> audioReport;
  sigslot::signal<const PVideoStats&> videoStats;
  sigslot::signal<int32_t /*linkId*/, const KavQosData&> kavQos;
  sigslot::signal<int32_t /*linkId*/, const PSpeakerReport&> speakerReport;
  sigslot::signal<int32_t /*linkId*/, const PPresenterReport&> presenterReport;
  sigslot::signal<bool /*ipv6OnlyChanged*/, int32_t /*oldType*/, int32_t /*newType*/> networkChanged;

  // Video.
  sigslot::signal<bool /*local*/, uint32_t /*uid*/, int32_t /*width*/, int32_t /*height*/, int32_t /*elapsedMs*/>
      firstVideoFrame;
  sigslot::signal<uint32_t /*uid*/, int32_t /*stream*/> requestVideoStream;
  sigslot::signal<bool /*enabled*/> videoEnabled;  // local video, in a call or as a preview

  // The milestones of the peer-to-peer path, each with the times of those before it.
  sigslot::signal<> p2pOpen;
  sigslot::signal<uint32_t /*uid*/, uint64_t /*open*/, const std::map<address_info_v2, address_info_v2>&,
                  const std::vector<address_info_v2>&>
      p2pJoinIce;
  sigslot::signal<uint32_t /*uid*/, uint64_t /*open*/, uint64_t /*joinIce*/> p2pStartStun;
  sigslot::signal<uint32_t /*uid*/, uint64_t /*open*/, uint64_t /*joinIce*/, uint64_t /*startStun*/,
                  const std::string& /*address*/>
      p2pStunSucceeded;
  sigslot::signal<uint32_t /*uid*/, uint64_t /*open*/, uint64_t /*joinIce*/, uint64_t /*startStun*/,
                  uint64_t /*stunSucceeded*/>
      p2pSendDataBeginning;
  sigslot::signal<uint16_t /*inUse*/> p2pSwitch;
  sigslot::signal<uint16_t /*code*/, const std::string&, const std::string&, const std::string&, const std::string&,
                  const std::string&, const std::string&>
      p2pStunStat;

  // A statistics tick: receivers add the figures of the queues that the worker drains, then those of their own threads.
  sigslot::signal<perf_counter_data&> collectQueueStats;
  sigslot::signal<perf_counter_data&> collectTaskStats;
  sigslot::signal<> countersReported;
  sigslot::signal<const EndpointQualityData&> endpointQuality;

  // Once in a call, for the first user who cannot decode the local audio codec.
  sigslot::signal<uint32_t /*uid*/> codecFallback;
};

}  // namespace sorvan
