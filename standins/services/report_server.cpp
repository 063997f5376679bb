/*
 * Acknowledges reports as they arrive, and decodes them only when somebody asks. Both paths parse
 * through readReport, and the lists are built anew from the recorded arrivals on each call.
 */
#include "standins/services/report_server.h"

#include <optional>
#include <set>
#include <utility>

#include "report/schema/record_codec.h"
#include "report/schema/report_item_types.h"

namespace sorvan::standin {
namespace {

using io::sorvan::pelvar::ReportItem;

std::optional<ReportDatagram> readReport(std::string_view bytes) {
  unpacker in(bytes);
  const uint16_t length = in.pop_uint16();
  const auto header = in.pop<ReportPacketHeader>();
  // The length field counts the whole datagram, its own two bytes included, so a truncated or
  // padded one is rejected.
  if (in.ran_short() || length != bytes.size()) return std::nullopt;
  return ReportDatagram{header, std::string(in.pop_bytes(in.remaining()))};
}

}  // namespace

ReportServer::ReportServer(event_engine& loop, std::string host) : Server(loop, std::move(host)) {
  listen(Transport::udp, kReportPort);
}

std::vector<Seen<ReportDatagram>> ReportServer::datagrams() const {
  std::vector<Seen<ReportDatagram>> reports;
  for (const Entry& entry : arrivals()) {
    if (auto report = readReport(entry.bytes)) reports.emplace_back(*std::move(report), entry.client, entry.tick);
  }
  return reports;
}

std::vector<ReportItem> ReportServer::items() const {
  std::vector<ReportItem> decoded;
  // Every engine numbers from 1, so the number alone does not tell a repeat.
  std::set<std::pair<uint32_t, std::string>> numbered;
  for (const auto& report : datagrams()) {
    // Only reports that want an acknowledgement are compared, by number and payload together: two
    // engines may both send a number 1 with different contents and both count, while an identical
    // second copy is skipped.
    const bool isRepeat = report.ack && !numbered.emplace(report.seq, report.payload).second;
    // A payload that does not decode is left out without an error.
    if (ReportItem item; !isRepeat && decodeRecord(report.payload, item)) decoded.push_back(std::move(item));
  }
  return decoded;
}

std::vector<ReportItem> ReportServer::items(int32_t uri) const {
  std::vector<ReportItem> chosen = items();
  std::erase_if(chosen, [uri](const ReportItem& item) { return item.uri != uri; });
  return chosen;
}

void ReportServer::serve(const Client& from, std::string_view bytes) {
  // An unreadable datagram, or one that wants no acknowledgement, gets no reply.
  if (const auto report = readReport(bytes); report && report->ack) send(from, report->pack({}));
}

}  // namespace sorvan::standin
