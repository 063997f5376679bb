#include "commons/net/address_info.h"
#include "commons/time/clock.h"
#include "engine/context/call_context.h"
#include "report/reporter/call_reporter.h"
#include "report/reporter/envelope.h"

namespace sorvan {
namespace {

// Thrift has no unsigned types.
int64_t toSigned(uint64_t time) { return static_cast<int64_t>(time); }

template <class Record>
Record milestone(uint32_t uid, uint64_t open) {
  Record record;
  record.__set_peerUid(uid);
  record.__set_openTs(toSigned(open));
  return record;
}

void send(const CallContext& call, auto& record) { sendRecord(call.context(), timedHeader(call), record); }

}  // namespace

void CallReporter::reportP2POpen() {
  pelvar::KavsdkP2POpen record;
  send(context_, record);
}

void CallReporter::reportJoinIce(uint32_t uid, uint64_t open,
                                 const std::map<address_info_v2, address_info_v2>& externalAddresses,
                                 const std::vector<address_info_v2>& localAddresses) {
  auto record = milestone<pelvar::KavsdkP2PJoinIce>(uid, open);
  record.__isset.externalAddresses = true;
  for (const auto& [server, seenAs] : externalAddresses)
    record.externalAddresses[server.to_string()] = seenAs.to_string();
  record.__isset.localAddress = true;
  for (const address_info_v2& address : localAddresses) record.localAddress.push_back(address.to_string());
  send(context_, record);
}

void CallReporter::reportStartStun(uint32_t uid, uint64_t open, uint64_t joinIce) {
  auto record = milestone<pelvar::KavsdkP2PStartStun>(uid, open);
  record.__set_joinIceTs(toSigned(joinIce));
  send(context_, record);
}

void CallReporter::reportSuccStun(uint32_t uid, uint64_t open, uint64_t joinIce, uint64_t startStun,
                                  const std::string& address) {
  auto record = milestone<pelvar::KavsdkP2PSuccStun>(uid, open);
  record.__set_joinIceTs(toSigned(joinIce));
  record.__set_startStunTs(toSigned(startStun));
  record.__set_peerAddr(address);
  send(context_, record);
}

void CallReporter::reportSendDataBeginning(uint32_t uid, uint64_t open, uint64_t joinIce, uint64_t startStun,
                                           uint64_t succStun) {
  auto record = milestone<pelvar::KavsdkP2PSendDataBeginning>(uid, open);
  record.__set_joinIceTs(toSigned(joinIce));
  record.__set_startStunTs(toSigned(startStun));
  record.__set_succStunTs(toSigned(succStun));
  send(context_, record);
}

void CallReporter::reportP2PSwitch(uint16_t status) {
  pelvar::KavsdkP2PSwitch record;
  record.__set_status(static_cast<int16_t>(status));
  record.__set_reportTs(toSigned(now_ms()));
  send(context_, record);
}

void CallReporter::reportP2PStunStat(uint16_t code, const std::string& stunId, const std::string& resource,
                                     const std::string& fromId, const std::string& toId, const std::string& sourceIp,
                                     const std::string& destIp) {
  pelvar::KavsdkP2PStunStat record;
  record.__set_code(static_cast<int16_t>(code));
  record.__set_stunId(stunId);
  record.__set_resource(resource);
  record.__set_fromId(fromId);
  record.__set_toId(toId);
  record.__set_sourceIp(sourceIp);
  record.__set_destIp(destIp);
  send(context_, record);
}

}  // namespace sorvan
