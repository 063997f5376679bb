#pragma once

#include <cstdint>
#include <string>

namespace sorvan {

// Which page of the report web site is meant.
struct QualityReportPage {
  std::string host;
  std::string vendorKey;
  const char* channelName = nullptr;
  uint32_t listener = 0;
  uint32_t speaker = 0;  // 0 for everybody
  int format = 0;        // a QualityReportFormat
};

// -kErrInvalidArgument without a channel or a listener, -kErrFailed when the address is too long.
int formatQualityReportUrl(const QualityReportPage& page, std::string& url);

}  // namespace sorvan
