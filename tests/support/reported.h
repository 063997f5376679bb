// What the stand-in report server has been told.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "report/schema/report_item_types.h"
#include "standins/services/report_server.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {

namespace pelvar = io::sorvan::pelvar;
using pelvar::ReportItem;

// The records of one type, oldest first: reported(server, 1001, &ReportItem::kavsdkSession).
template <class Record>
std::vector<Record> reported(const standin::ReportServer& server, int32_t uri, Record ReportItem::*member) {
  settle();
  std::vector<Record> records;
  for (const ReportItem& item : server.items(uri)) records.push_back(item.*member);
  return records;
}

inline std::vector<pelvar::KavsdkCounter> reportedCounters(const standin::ReportServer& server) {
  return reported(server, 1000, &ReportItem::kavsdkCounter);
}

// By report id.
using Figures = std::map<int32_t, int32_t>;

inline Figures figuresOf(const pelvar::KavsdkCounter& record) {
  Figures figures;
  for (const auto& item : record.items) figures[item.id] = item.value;
  return figures;
}

// In the order of the wire.
using Items = std::vector<std::pair<int32_t, int32_t>>;

inline Items itemsOf(const pelvar::KavsdkCounter& record) {
  Items items;
  for (const auto& item : record.items) items.emplace_back(item.id, item.value);
  return items;
}

// What the service believes after all the counter reports so far: the newest value of each id.
inline Figures latestFigures(const standin::ReportServer& server) {
  Figures figures;
  for (const auto& record : reportedCounters(server)) {
    for (const auto& item : record.items) figures[item.id] = item.value;
  }
  return figures;
}

}  // namespace sorvan::test
