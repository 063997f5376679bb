/*
 * Tests how reports travel to a report server over UDP: their wire form, their acknowledgement and
 * resending, and the choice of server. report() hands a payload and a budget of resends to the
 * service and settles, so that a listening server has received and answered before the checks.
 * Tests then let time pass with the server silent or recovered, and read the outcome from the
 * datagrams it got and from the statistics line. A report with a budget is numbered and kept until
 * it is acknowledged or its budget is spent; one without is sent and forgotten.
 */
#include "report/channel/report_service.h"

#include <gmock/gmock.h>

#include "commons/monitor/network_monitor.h"
#include "report/schema/record_codec.h"
#include "report/schema/report_item_types.h"
#include "sorvan/error_code.h"
#include "standins/services/local_service.h"
#include "tests/support/hex.h"
#include "tests/support/log_capture.h"
#include "tests/support/network_namespace.h"
#include "tests/support/test_context.h"
#include "tests/support/test_engine.h"

namespace sorvan::test {
namespace {

using standin::ReportServer;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;
using Kind = ReportPacketHeader::Kind;

const network_info_t kWifi{.type = kNetworkWifi, .bssid = "home"};
const network_info_t kIpv6OnlyWifi{.ipv6 = "2001:db8::1", .type = kNetworkWifi, .bssid = "home"};

class ReportServiceTest : public testing::Test {
 protected:
  void SetUp() override { start({server.host()}); }

  // Replaces the engine that SetUp() made, so a test can begin again with other servers. The
  // addresses can be used at once, while the host must be looked up first.
  void start(std::vector<std::string> addresses, std::string host = {}) {
    context.emplace(Settings{.reportAddresses = std::move(addresses), .reportHost = std::move(host)});
    moveTo(kWifi);
  }

  void moveTo(const network_info_t& network) { context->engine.getNetworkMonitor().updateNetworkInfo(network); }
  ReportService& service() { return context->engine.getReportService(); }

  int report(std::string_view payload, int32_t budget) {
    const int result = service().report(payload, budget);
    settle();
    return result;
  }

  // What each transmission asked to have acknowledged, or 0.
  std::vector<uint32_t> seqs() const {
    std::vector<uint32_t> numbers;
    for (const auto& datagram : server.datagrams()) {
      // A report asks for an acknowledgement exactly when it carries a number, so 0 can stand for
      // an unnumbered one.
      EXPECT_EQ(datagram.ack, datagram.seq != 0);
      numbers.push_back(datagram.seq);
    }
    return numbers;
  }

  std::string stats() {
    // The line is taken as the last one logged, so nothing else may log after it. TX counts
    // numbered reports, not transmissions, and N/A those still waiting for an acknowledgement.
    service().logStats();
    return logs.lines().back();
  }

  LogCapture logs;
  standin::LoopbackBlock block;
  TestLoop serverLoop;
  ReportServer server{serverLoop, block.address(1)};
  // Declared last, so that the engine is gone before the server and its loop.
  std::optional<TestContext> context;
};

TEST(ReportPacketTest, TheHeaderHasItsWireForm) {
  const ReportPacketHeader header{.kind = Kind::first, .ack = true, .seq = 0x0102, .ts = 0x0A0B0C0D};
  // The leading length covers the 12 bytes of header too: 14 with "hi" and 12 with no payload.
  // Numbers go out with their lowest byte first.
  EXPECT_EQ(header.pack("hi"), fromHex("0e00 02 01 02010000 0d0c0b0a 6869"));
  EXPECT_EQ(ReportPacketHeader{Kind::resend}.pack(""), fromHex("0c00 00 00 00000000 00000000"));
}

TEST_F(ReportServiceTest, AnAcknowledgedReportIsSentOnce) {
  EXPECT_EQ(report("hello", 5), kOk);
  advance(30s);

  ASSERT_THAT(seqs(), ElementsAre(1));
  EXPECT_EQ(server.datagrams()[0].payload, "hello");
  // The count takes in the 12 bytes of header and a fixed 28 for the datagram, in both directions.
  EXPECT_EQ(service().txBytes(), 12U + 5 + 28);
  EXPECT_EQ(service().rxBytes(), 12U + 28);
  EXPECT_EQ(stats(), "[rs] report stats: TX 1 N/A 0");
}

TEST_F(ReportServiceTest, AnUnacknowledgedReportIsResentWithinItsBudgetAndNoFurther) {
  io::sorvan::pelvar::ReportItem item;
  item.__set_uri(1005);
  const auto second = static_cast<uint32_t>(now_seconds());
  server.goSilent();
  report(encodeRecord(item), 2);
  advance(1min);

  const auto datagrams = server.datagrams();
  // A budget of 2 allows two resends after the first transmission, five seconds apart. The number
  // stays the same, while the kind and the time are written anew each time.
  EXPECT_EQ(
      std::vector<ReportPacketHeader>(datagrams.begin(), datagrams.end()),
      (std::vector<ReportPacketHeader>{
          {Kind::first, true, 1, second}, {Kind::resend, true, 1, second + 5}, {Kind::resend, true, 1, second + 10}}));
  EXPECT_THAT(server.items(1005), ElementsAre(item));
  // A report whose budget is spent is dropped and no longer counts as waiting, although nobody
  // acknowledged it.
  EXPECT_EQ(stats(), "[rs] report stats: TX 1 N/A 0");
}

TEST_F(ReportServiceTest, AReportIsGivenMoreThanFourSecondsAndRestsOnceItGetsThrough) {
  server.goSilent();
  report("early", 5);
  advance(1s);
  report("late", 5);
  server.recover();

  advance(4s);
  // Five seconds after the first report the second is exactly four seconds old, which is not yet
  // enough for a resend. It follows at a later round, and both then rest because the server
  // answers again.
  EXPECT_THAT(seqs(), ElementsAre(1, 2, 1));
  advance(1min);
  EXPECT_THAT(seqs(), ElementsAre(1, 2, 1, 2));
}

TEST_F(ReportServiceTest, NoBudgetOutlastsAnHour) {
  server.goSilent();
  report("stubborn", 1000);
  advance(2h);
  // A budget of 1000 would last 5000 seconds. The hour ends it after 720 transmissions, the first
  // included.
  EXPECT_THAT(seqs(), SizeIs(1h / 5s));
}

TEST_F(ReportServiceTest, WithoutABudgetOrOn2GNothingIsNumberedOrResent) {
  server.goSilent();
  report("once", 0);
  moveTo({.type = kNetwork2G});
  report("narrow", 5);
  advance(1min);
  moveTo({.type = kNetwork3G});
  report("kept", 5);

  // Unnumbered reports use up no number, so the first one that is kept gets 1. The minute that
  // passed before it brought no resend.
  EXPECT_THAT(seqs(), ElementsAre(0, 0, 1));
}

TEST_F(ReportServiceTest, BeyondAHundredPendingAReportGoesOutUnnumbered) {
  server.goSilent();
  for (int i = 0; i < 101; ++i) report("x", 1);

  EXPECT_EQ(seqs().at(99), 100U);
  // The report beyond the limit is still sent once, but it is neither kept nor counted in TX.
  EXPECT_EQ(seqs().at(100), 0U);
  EXPECT_EQ(logs.count(LogLevel::warning, "[rs] too many report items: 100"), 1);
  EXPECT_EQ(stats(), "[rs] report stats: TX 100 N/A 100");
}

TEST_F(ReportServiceTest, OnlyTheServersOwnAndWholeAcknowledgementCounts) {
  server.goSilent();
  report("x", 5);
  server.recover();
  const standin::Client engine = server.datagrams().at(0).client;
  ReportServer forger(serverLoop, block.address(2));

  // A perfectly formed acknowledgement of report 1, but from another address than the server's.
  forger.send(engine, fromHex("0c00 02 01 01000000 00000000"));
  // From the right address, but it ends inside the sequence number.
  server.send(engine, fromHex("0700 02 01 010000"));
  settle();
  EXPECT_EQ(service().rxBytes(), 0U);

  // Whole and from the server, so its bytes count, but it names report 9, and report 1 goes on
  // waiting.
  server.send(engine, fromHex("0c00 02 01 09000000 00000000"));
  settle();
  EXPECT_EQ(service().rxBytes(), 12U + 28);
  EXPECT_EQ(stats(), "[rs] report stats: TX 1 N/A 1");

  // Eight bytes are enough: the sequence number is there, and neither the missing time nor the
  // unfamiliar kind matters.
  server.send(engine, fromHex("0800 ff 00 01000000"));
  settle();
  EXPECT_EQ(stats(), "[rs] report stats: TX 1 N/A 0");
}

TEST_F(ReportServiceTest, WhatDoesNotFitADatagramsLengthIsRefusedAndNotKept) {
  EXPECT_EQ(report("", 5), -kErrInvalidArgument);
  // The length field has 16 bits: 65535 less the 12 bytes of header leaves 65523 for the payload,
  // one less than here.
  EXPECT_EQ(report(std::string(65524, 'x'), 5), -kErrInvalidArgument);
  EXPECT_EQ(stats(), "[rs] report stats: TX 0 N/A 0");

  // The format holds this one, but UDP does not.
  EXPECT_EQ(report(std::string(65523, 'x'), 0), -kErrNetworkDown);
}

TEST_F(ReportServiceTest, TheHostsAddressTakesOverWithTheReportsThatFoundNoServer) {
  start({}, server.host());
  // The error tells only that no server is known yet. The report has a budget, so it was kept and
  // goes out with the first resend, when the host's address has been found.
  EXPECT_EQ(report("too early", 5), -kErrNotSupported);
  EXPECT_THAT(seqs(), IsEmpty());

  advance(5s);
  EXPECT_THAT(seqs(), ElementsAre(1));
}

TEST_F(ReportServiceTest, AFailedLookupKeepsTheFirstConfiguredServer) {
  start({server.host(), block.address(2)}, std::string(300, 'x'));
  // Lets the lookup fail before anything is reported, so that the report shows which server is
  // left in use.
  service();
  settle();
  report("x", 0);
  EXPECT_THAT(seqs(), SizeIs(1));
}

TEST_F(ReportServiceTest, AChangeBetweenIpv4NetworksKeepsTheSocket) {
  report("x", 0);
  moveTo({.type = kNetworkLan});
  report("x", 0);
  // A new socket would most likely have shown up as another client port.
  EXPECT_EQ(server.datagrams().at(0).client, server.datagrams().at(1).client);
}

TEST_F(ReportServiceTest, AnIpv6OnlyNetworkReachesEachServerThroughItsTranslatedAddress) {
  if (!runsInOwnNetwork()) return;
  const std::string configured = block.address(2);
  // 64:ff9b:: is the well-known prefix under which NAT64 networks reach IPv4 hosts. The translated
  // addresses are given to the loopback device, without duplicate address detection so that they
  // can be bound at once.
  for (const std::string& host : {configured, server.host()}) ip("address add 64:ff9b::" + host + "/128 dev lo nodad");
  const ReportServer translatedConfigured(serverLoop, "64:ff9b::" + configured);
  const ReportServer translatedFound(serverLoop, "64:ff9b::" + server.host());

  start({configured}, server.host());
  moveTo(kIpv6OnlyWifi);
  // Sent before the host's lookup has answered, so it goes to the configured server. report()
  // settles afterwards, and the next one goes to the server that was found.
  report("before the lookup", 5);
  report("after the lookup", 5);
  moveTo(kWifi);
  report("back on IPv4", 5);

  EXPECT_EQ(translatedConfigured.datagrams().at(0).payload, "before the lookup");
  EXPECT_EQ(translatedFound.datagrams().at(0).payload, "after the lookup");
  EXPECT_EQ(server.datagrams().at(0).payload, "back on IPv4");
}

TEST(ReportMessageTest, AnApplicationsMessageTravelsAsItIsAndIsResentThreeTimes) {
  TestLoop loop;
  standin::LocalService services(loop);
  services.report().goSilent();
  TestEngine engine({.settings = services.settings()});

  CmdReportMessage command;
  command.data = "from the application";
  engine.send(command);
  advance(1min);

  EXPECT_EQ(engine.events().count(Event::apiCallExecuted, "rtc.api.send_report_message", kOk), 1);
  const auto datagrams = services.report().datagrams();
  // One transmission and three resends, well within the minute.
  ASSERT_THAT(datagrams, SizeIs(4));
  EXPECT_EQ(datagrams.back().payload, command.data);
}

}  // namespace
}  // namespace sorvan::test
