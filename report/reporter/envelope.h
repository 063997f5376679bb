// How a record gets its header and its envelope. For the reporter's own sources: the generated headers are heavy.
#pragma once

#include <cstdint>
#include <tuple>

#include "report/schema/report_item_types.h"

namespace sorvan {

class CallFacts;
class EngineContext;

namespace pelvar = io::sorvan::pelvar;

// Resends. Counters get fewer, since the next ones follow within seconds.
inline constexpr int32_t kEventBudget = 5;
inline constexpr int32_t kCounterBudget = 2;

// The session id and the time.
pelvar::KavsdkHeader shortHeader(const CallFacts& call);
// That, with as much as is known of the channel and the user.
pelvar::KavsdkHeader fullHeader(const CallFacts& call);
// That, with the time since the join.
pelvar::KavsdkHeader timedHeader(const CallFacts& call);

// -kErrFailed when it cannot be encoded, else the report channel's result.
int sendReportItem(const pelvar::ReportItem& item, EngineContext& engine, int32_t budget);

template <class Record>
struct ReportType {
  int32_t uri;
  void (pelvar::ReportItem::*setMember)(const Record&);
};

template <class Record>
ReportType(int32_t, void (pelvar::ReportItem::*)(const Record&)) -> ReportType<Record>;

inline constexpr std::tuple kReportTypes{
    ReportType{1000, &pelvar::ReportItem::__set_kavsdkCounter},
    ReportType{1001, &pelvar::ReportItem::__set_kavsdkSession},
    ReportType{1002, &pelvar::ReportItem::__set_kavsdkKavc},
    ReportType{1003, &pelvar::ReportItem::__set_kavsdkKav},
    ReportType{1005, &pelvar::ReportItem::__set_kavsdkQuit},
    ReportType{1006, &pelvar::ReportItem::__set_kavsdkPeer},
    ReportType{1007, &pelvar::ReportItem::__set_kavsdkViLocalFrame},
    ReportType{1008, &pelvar::ReportItem::__set_kavsdkViRemoteFrame},
    ReportType{1009, &pelvar::ReportItem::__set_kavsdkRating},
    ReportType{1012, &pelvar::ReportItem::__set_kavsdkStartStun},
    ReportType{1013, &pelvar::ReportItem::__set_kavsdkSendDataBeginning},
    ReportType{1014, &pelvar::ReportItem::__set_kavsdkJoinIce},
    ReportType{1015, &pelvar::ReportItem::__set_kavsdkSuccStun},
    ReportType{1016, &pelvar::ReportItem::__set_kavsdkP2POpen},
    ReportType{1018, &pelvar::ReportItem::__set_kavsdkP2PSwitch},
    ReportType{1019, &pelvar::ReportItem::__set_kavsdkP2PStunStat},
    ReportType{1020, &pelvar::ReportItem::__set_kavsdkNetworkInformation},
    ReportType{1021, &pelvar::ReportItem::__set_kavsdkNetOb2},
    ReportType{1022, &pelvar::ReportItem::__set_kavsdkNetOb3},
    ReportType{1023, &pelvar::ReportItem::__set_kavsdkNetOb4},
};

template <class Record>
int sendRecord(EngineContext& engine, const pelvar::KavsdkHeader& header, Record& record,
               int32_t budget = kEventBudget) {
  constexpr auto kType = std::get<ReportType<Record>>(kReportTypes);
  record.__set_header(header);
  pelvar::ReportItem item;
  item.__set_uri(kType.uri);
  (item.*kType.setMember)(record);
  return sendReportItem(item, engine, budget);
}

}  // namespace sorvan
