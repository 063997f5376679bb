#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "report/schema/report_packet.h"
#include "standins/services/server.h"

namespace io::sorvan::pelvar {
class ReportItem;
}

namespace sorvan::standin {

struct ReportDatagram : ReportPacketHeader {
  std::string payload;
};

// Acknowledges every report that asks for it. What it has received is read from its history, oldest first.
class ReportServer : public Server {
 public:
  ReportServer(event_engine& loop, std::string host);

  // Every transmission, resends included.
  std::vector<Seen<ReportDatagram>> datagrams() const;

  // The payloads that are report records, all or those of one `uri`. One that was sent again counts once.
  std::vector<io::sorvan::pelvar::ReportItem> items() const;
  std::vector<io::sorvan::pelvar::ReportItem> items(int32_t uri) const;

 private:
  void serve(const Client& from, std::string_view bytes) override;
};

}  // namespace sorvan::standin
