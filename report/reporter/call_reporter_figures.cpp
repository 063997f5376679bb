// The reports that recur throughout a call: counters, and the network observer's payloads.

#include "engine/context/call_context.h"
#include "engine/packets/commands.h"
#include "media/packets/video_stats.h"
#include "report/reporter/call_reporter.h"
#include "report/reporter/envelope.h"
#include "sorvan/error_code.h"
#include "sorvan/network_info.h"

namespace sorvan {
namespace {

// These figures are sent as they come, so they have report ids but no Counter.
std::vector<CounterItem> itemsOf(const PVideoStats::Local& local) {
  return {
      {83, local.high.kbps},          {84, local.high.frameRate},
      {88, local.low.kbps},           {89, local.low.frameRate},
      {85, local.high.width},         {86, local.high.height},
      {87, local.high.quantizer},     {90, local.uplink.rttMs},
      {91, local.uplink.lossPercent}, {92, local.uplink.bandwidthKbps},
      {109, local.uplink.targetKbps}, {110, local.uplink.fecLevel},
      {111, local.uplink.keyFrames},
  };
}

std::vector<CounterItem> itemsOf(const PVideoStats::Remote& remote) {
  return {
      {93, remote.kbps},   {94, remote.frameRate}, {95, remote.width},
      {96, remote.height}, {97, remote.rttMs},     {98, remote.lossPercent},
      {99, remote.flags},  {100, remote.delayMs},  {112, remote.frozenMs},
  };
}

std::vector<CounterItem> itemsOf(const CmdWebAgentVideoStats& stats) {
  return {{122, stats.stat1}, {123, stats.stat3}, {125, stats.stat2}, {124, stats.stat4}};
}

pelvar::KavsdkCounterItem makeCounterItem(const CounterItem& figure) {
  pelvar::KavsdkCounterItem item;
  item.__set_id(figure.id);
  item.__set_value(static_cast<int32_t>(figure.value));
  if (figure.errorCode) item.__set_tagErrorCode(*figure.errorCode);
  return item;
}

// `peer` is the remote user that the figures are about.
int sendCounters(const CallContext& call, const std::vector<CounterItem>& figures, std::optional<uint32_t> peer = {}) {
  pelvar::KavsdkHeader header = shortHeader(call);
  if (peer) header.__set_peer(*peer);
  pelvar::KavsdkCounter record;
  record.__isset.items = true;
  for (const CounterItem& figure : figures) record.items.push_back(makeCounterItem(figure));
  return sendRecord(call.context(), header, record, kCounterBudget);
}

template <class Record>
int sendPayload(const CallContext& call, const std::string& payload) {
  if (payload.empty()) return -kErrInvalidArgument;
  Record record;
  record.__set_payload(decltype(record.payload)(payload.begin(), payload.end()));
  return sendRecord(call.context(), fullHeader(call), record);
}

}  // namespace

void CallReporter::reportCounters() {
  const std::vector<CounterItem> items = counters_.dueItems(context_.getNetworkType() == kNetwork2G);
  if (items.empty()) return;
  sendCounters(context_, items);
  // Its receiver zeroes the maxima of the interval first, so that the same maximum in the next one counts as a change.
  context_.signals().countersReported.emit();
  counters_.markReported();
}

void CallReporter::onVideoStats(const PVideoStats& stats) {
  sendCounters(context_, itemsOf(stats.local));
  for (const PVideoStats::Remote& remote : stats.remotes) sendCounters(context_, itemsOf(remote), remote.uid);
}

int CallReporter::reportWebAgentVideoStats(const CmdWebAgentVideoStats& stats) {
  return sendCounters(context_, itemsOf(stats), stats.uid);
}

int CallReporter::reportNetOb2(const std::string& payload) {
  return sendPayload<pelvar::KavsdkNetOb2>(context_, payload);
}

int CallReporter::reportNetOb3(const std::string& payload) {
  return sendPayload<pelvar::KavsdkNetOb3>(context_, payload);
}

int CallReporter::reportNetOb4(const std::string& payload) {
  return sendPayload<pelvar::KavsdkNetOb4>(context_, payload);
}

}  // namespace sorvan
