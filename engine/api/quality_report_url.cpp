#include "engine/api/quality_report_url.h"

#include "commons/log/log.h"
#include "commons/util/format.h"
#include "commons/util/url_codec.h"
#include "sorvan/rtc_engine_ex.h"

namespace sorvan {
namespace {

// Of the address before its values are encoded and its format is named.
constexpr size_t kMaxAddressLength = 255;

std::string addressOf(const QualityReportPage& page, const std::string& vendorKey, const std::string& channelName) {
  const std::string speaker = page.speaker != 0 ? format("speaker=%u&", page.speaker) : "";
  return format("http://%s/kavsdk/public/report?%slistener=%u&venderID=%s&channelName=%s", page.host.c_str(),
                speaker.c_str(), page.listener, vendorKey.c_str(), channelName.c_str());
}

}  // namespace

int formatQualityReportUrl(const QualityReportPage& page, std::string& url) {
  if (page.channelName == nullptr || page.listener == 0) {
    log(LogLevel::error, "Invalid parameters to make report url");
    return -kErrInvalidArgument;
  }
  if (addressOf(page, page.vendorKey, page.channelName).size() > kMaxAddressLength) return -kErrFailed;

  url = addressOf(page, percent_encode(page.vendorKey), percent_encode(page.channelName));
  if (page.format == kQualityReportHtml) url += "&needHtml=1";
  return kOk;
}

}  // namespace sorvan
