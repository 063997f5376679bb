/*
 * Builds record headers in layers, each adding to the one before, then encodes a finished item and
 * hands its bytes to the report service.
 */
#include "report/reporter/envelope.h"

#include <string>

#include "commons/time/clock.h"
#include "commons/time/elapsed.h"
#include "engine/context/call_facts.h"
#include "engine/context/engine_context.h"
#include "report/channel/report_service.h"
#include "report/schema/record_codec.h"
#include "sorvan/error_code.h"

namespace sorvan {

pelvar::KavsdkHeader shortHeader(const CallFacts& call) {
  pelvar::KavsdkHeader header;
  header.__set_sid(call.sessionId());
  // Stamped when the header is built, not when the record is sent.
  header.__set_lts(static_cast<int64_t>(now_ms()));
  return header;
}

pelvar::KavsdkHeader fullHeader(const CallFacts& call) {
  pelvar::KavsdkHeader header = shortHeader(call);
  // An empty name or an id of 0 means not known yet, and the field is then left unset.
  if (!call.channelName().empty()) header.__set_cname(call.channelName());
  if (call.cid() != 0) header.__set_cid(call.cid());
  if (call.uid() != 0) header.__set_uid(call.uid());
  return header;
}

pelvar::KavsdkHeader timedHeader(const CallFacts& call) {
  pelvar::KavsdkHeader header = fullHeader(call);
  header.__set_elapse(ms_since(call.joinTime()));
  return header;
}

int sendReportItem(const pelvar::ReportItem& item, EngineContext& engine, int32_t budget) {
  const std::string bytes = encodeRecord(item);
  return bytes.empty() ? -kErrFailed : engine.getReportService().report(bytes, budget);
}

}  // namespace sorvan
