#pragma once

#include <optional>

#include <gmock/gmock.h>

#include "report/reporter/call_reporter.h"
#include "standins/services/local_service.h"
#include "tests/support/reported.h"
#include "tests/support/test_context.h"

namespace sorvan::test {

// A reporter and its server, without a call around them: the test emits the signals.
class ReportingTest : public testing::Test {
 protected:
  static constexpr int32_t kActiveLinks = 2;

  ReportingTest() {
    call.setSessionId("SID");
    call.setChannelName("lobby");
    call.setJoinTime(tick_ms());
  }

  void moveTo(const network_info_t& network) { context.engine.getNetworkMonitor().updateNetworkInfo(network); }

  // The one record of its type. Throws when there is none.
  template <class Record>
  Record only(int32_t uri, Record ReportItem::*member) {
    const std::vector<Record> records = reported(server, uri, member);
    EXPECT_EQ(records.size(), 1) << "of type " << uri;
    return records.at(0);
  }

  TestLoop serviceLoop;
  standin::LocalService service{serviceLoop};
  standin::ReportServer& server = service.report();
  TestContext context{service.settings()};
  CallContext& call = context.startService();
  CallSignals& signals = call.signals();
  std::optional<CallReporter> reporter{
      std::in_place, call, CallPathFacts{.mediaLibraryVersion = "7.1", .mediaLibraryBuild = 71, .activeLinkCount = [] {
                                           return kActiveLinks;
                                         }}};
};

}  // namespace sorvan::test
