#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "commons/signal/has_slots.h"
#include "report/reporter/counter_set.h"

namespace sorvan {

class CallContext;
class EngineContext;
struct address_info_v2;
struct CmdCallRate;
struct CmdJoinChannel;
struct CmdWebAgentVideoStats;
struct KavcEventData;
struct KavEventData;
struct PVideoStats;

// What the reports say of the media library and the links, which the reporter does not know itself.
struct CallPathFacts {
  std::string mediaLibraryVersion;
  int32_t mediaLibraryBuild = 0;
  std::function<int32_t()> activeLinkCount;
};

// Tells the report service what happens in one call, most of which it hears on the signal hub, and keeps the call's
// counters. Create it before the links, so that it hears of a relay's failure before they act on it. On the worker.
// An operation with a result gives that of ReportService::report(), unless it names another.
class CallReporter : public sigslot::has_slots {
 public:
  CallReporter(CallContext& context, CallPathFacts facts);
  // Sends nothing: what the counters have gathered since their last report is lost.
  ~CallReporter() override;

  int32_t counter(Counter counter) const { return counters_.get(counter); }
  void setCounter(Counter counter, int64_t value) { counters_.set(counter, value); }
  void addCounter(Counter counter, int64_t delta) { counters_.set(counter, counters_.get(counter) + delta); }
  void countError(int32_t code) { counters_.countError(code); }

  // Sends the counters and errors that are due, if there are any, and then emits countersReported.
  void reportCounters();

  // The network observer's texts, audio details and video details. -kErrInvalidArgument for an empty one.
  int reportNetOb2(const std::string& payload);
  int reportNetOb3(const std::string& payload);
  int reportNetOb4(const std::string& payload);

  int reportWebAgentVideoStats(const CmdWebAgentVideoStats& stats);

  // Needs no call. -kErrInvalidVendorKey without a vendor key, -kErrInvalidArgument without a call id.
  static int reportRating(EngineContext& engine, const CmdCallRate& command);

 private:
  // In call_reporter.cpp: the course of the call.
  void reportSession(const CmdJoinChannel& command);
  void reportKavc(const KavcEventData& event);
  void reportKav(const KavEventData& event);
  void reportPeer(uint32_t uid, int32_t elapsedMs);
  void reportQuit();
  void onVideoFrameSize(bool local, uint32_t uid, int32_t width, int32_t height, int32_t elapsedMs);
  void reportLocalFrame(int32_t width, int32_t height);
  void reportRemoteFrame(uint32_t uid, int32_t width, int32_t height);
  void reportNetworkInformation(bool ipv6OnlyChanged, int32_t oldType, int32_t newType);

  // In call_reporter_figures.cpp, with the counters and the observer's payloads.
  void onVideoStats(const PVideoStats& stats);

  // In call_reporter_p2p.cpp: the milestones of the direct path.
  void reportP2POpen();
  void reportJoinIce(uint32_t uid, uint64_t open, const std::map<address_info_v2, address_info_v2>& externalAddresses,
                     const std::vector<address_info_v2>& localAddresses);
  void reportStartStun(uint32_t uid, uint64_t open, uint64_t joinIce);
  void reportSuccStun(uint32_t uid, uint64_t open, uint64_t joinIce, uint64_t startStun, const std::string& address);
  void reportSendDataBeginning(uint32_t uid, uint64_t open, uint64_t joinIce, uint64_t startStun, uint64_t succStun);
  void reportP2PSwitch(uint16_t status);
  void reportP2PStunStat(uint16_t code, const std::string& stunId, const std::string& resource,
                         const std::string& fromId, const std::string& toId, const std::string& sourceIp,
                         const std::string& destIp);

  CallContext& context_;
  const CallPathFacts facts_;
  CounterSet counters_;
  bool peerReported_ = false;
};

}  // namespace sorvan
