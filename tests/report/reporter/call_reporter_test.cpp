#include "report/reporter/call_reporter.h"

#include "commons/net/address_info.h"
#include "media/packets/video_stats.h"
#include "sessions/packets/kav_event.h"
#include "sessions/packets/kavc_event.h"
#include "sorvan/error_code.h"
#include "tests/support/reporting_fixture.h"

namespace sorvan::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::SizeIs;

// Above what a signed 32-bit field holds.
constexpr uint32_t kPeer = 0xF0000001;

// The ids of the counters, in the order in which a counter report lists them.
std::vector<int32_t> counterIds() {
  std::vector<int32_t> ids;
  for (const auto& [first, last] : {std::pair(1, 16), {18, 41}, {43, 82}, {101, 108}, {117, 121}, {126, 133}}) {
    for (int32_t id = first; id <= last; ++id) ids.push_back(id);
  }
  return ids;
}

network_info_t networkOf(NetworkType type) {
  return {.ipv4 = "127.0.0.9", .type = type, .subtype = 101, .level = 4, .rssi = -60, .ssid = "home", .bssid = "0a:1b"};
}

class CallReporterTest : public ReportingTest {
 protected:
  pelvar::KavsdkSession join() {
    CmdJoinChannel command;
    command.info = "hello";
    signals.joinChannel.emit(command);
    return reported(server, 1001, &ReportItem::kavsdkSession).back();
  }

  pelvar::KavsdkKavc directorySays(const KavcEventData& event) {
    signals.kavcEvent.emit(event);
    return reported(server, 1002, &ReportItem::kavsdkKavc).back();
  }

  // Empty when no report is sent.
  Figures push() {
    server.clearHistory();
    reporter->reportCounters();
    return latestFigures(server);
  }
};

TEST_F(CallReporterTest, DescribesTheSession) {
  moveTo(networkOf(kNetwork4G));
  context.engine.setDeviceDescription("bench");
  context.setParameters(R"({"rtc.channel_mode": 3, "rtc.client_type": 4, "rtc.channel_profile": 2})");
  call.lastCall() = {.lastmileQuality = 2, .lastmileLoss = 7, .unterminatedSessionId = "L", .failedSessionId = "F"};

  pelvar::KavsdkHeader header;
  header.__set_sid("SID");
  header.__set_cname("lobby");
  header.__set_lts(static_cast<int64_t>(now_ms()));
  pelvar::KavsdkSession expected;
  expected.__set_header(header);
  expected.__set_vk(TestContext::kVendorKey);
  expected.__set_ver("1.5.2");
  expected.__set_sdkBuildNumber(135);
  expected.__set_cheVer("7.1");
  expected.__set_cheBuildNumber(71);
  expected.__set_localIp("127.0.0.9");
  expected.__set_net1(kNetwork4G);
  expected.__set_netSubType(101);
  expected.__set_rssi(-60);
  expected.__set_siglevel(4);
  expected.__set_os1(5);
  expected.__set_did("bench");
  expected.__set_info("hello");
  expected.__set_channelMode(3);
  expected.__set_clientType(4);
  expected.__set_channelProfile(2);
  expected.__set_lsid("L");
  expected.__set_fsid("F");
  EXPECT_EQ(join(), expected);
}

TEST_F(CallReporterTest, AddsTheLastMileResultWhileThatTestIsSwitchedOn) {
  context.setParameters(R"({"rtc.lastmile_test": true})");
  call.lastCall() = {.lastmileQuality = 2, .lastmileLoss = 7};
  const auto session = join();
  EXPECT_EQ(std::tuple(session.pnq, session.lost), std::tuple(2, 7));
  EXPECT_FALSE(session.__isset.lsid || session.__isset.fsid);
}

TEST_F(CallReporterTest, NamesTheAccessPointOnlyOnWifiInChina) {
  const struct {
    NetworkType type;
    int32_t country;
    bool named;
  } cases[] = {
      {kNetworkWifi, kCountryUnknown, false}, {kNetworkWifi, kCountryChina, true}, {kNetworkLan, kCountryChina, false}};
  for (const auto& each : cases) {
    moveTo(networkOf(each.type));
    call.setCountry(each.country);
    signals.networkChanged.emit(false, kNetworkUnknown, each.type);
    const auto network = reported(server, 1020, &ReportItem::kavsdkNetworkInformation).back();
    const auto session = join();
    const auto answer = directorySays({});

    const std::string expected = each.named ? "home0a:1b" : "";
    EXPECT_EQ(network.ssid + network.bssid, expected);
    EXPECT_EQ(session.ssid + session.bssid, expected);
    EXPECT_EQ(answer.ssid + answer.bssid, expected);
    EXPECT_EQ(std::tuple(network.networkType, network.localIp, network.siglevel),
              std::tuple(each.type, "127.0.0.9", 4));
    EXPECT_FALSE(network.__isset.rssi || session.__isset.rssi);
  }
}

TEST_F(CallReporterTest, TellsDirectoryAnswersFromTimeOuts) {
  const std::vector servers{ip::to_address("127.0.1.1", 8000), ip::to_address("::1", 8000)};
  advance(120ms);

  const auto first =
      directorySays({.cid = 5, .uid = kPeer, .server = servers.data(), .successCount = 1, .responseTime = 90});
  EXPECT_EQ(std::tuple(first.header.cid, first.header.uid, first.header.elapse), std::tuple(5, int64_t{kPeer}, 120));
  EXPECT_EQ(std::tuple(first.serverIp, first.responseTime), std::tuple("127.0.1.1", 90));
  EXPECT_TRUE(first.header.success && first.firstSuccess);
  EXPECT_FALSE(first.__isset.ec || first.__isset.sc);

  call.setCid(5);
  const auto second = directorySays({.cid = 6, .server = servers.data(), .successCount = 2});
  EXPECT_EQ(second.header.cid, 5);
  EXPECT_TRUE(second.header.success && !second.__isset.firstSuccess);

  const auto timeOut = directorySays({.timedOutServers = &servers, .successCount = 1, .code = 104, .serverCode = 9});
  EXPECT_EQ(std::tuple(timeOut.ec, timeOut.sc), std::tuple(104, 9));
  EXPECT_THAT(timeOut.serverIpList, ElementsAre("127.0.1.1", "::1"));
  EXPECT_TRUE(timeOut.header.__isset.success);
  EXPECT_FALSE(timeOut.header.success || timeOut.__isset.firstSuccess || timeOut.__isset.serverIp);
}

TEST_F(CallReporterTest, ReportsARelaysRefusal) {
  KavEventData event;
  event.server = ip::to_address("127.0.7.1", 4001);
  event.elapsed = 40;
  event.code = kErrOpenChannelRejected;
  event.error = 3;
  signals.kavEvent.emit(event);

  const auto relay = only(1003, &ReportItem::kavsdkKav);
  EXPECT_EQ(std::tuple(relay.ec, relay.sc, relay.responseTime), std::tuple(kErrOpenChannelRejected, 3, 40));
  EXPECT_EQ(std::tuple(relay.serverIp, relay.channelCount, relay.header.success),
            std::tuple("127.0.7.1", kActiveLinks, false));
}

TEST_F(CallReporterTest, ReportsOnlyTheFirstUserOfASession) {
  signals.userJoined.emit(kPeer, 300);
  signals.userJoined.emit(8, 400);
  join();
  signals.userJoined.emit(9, 500);
  signals.userJoined.emit(10, 600);

  const auto peers = reported(server, 1006, &ReportItem::kavsdkPeer);
  ASSERT_THAT(peers, SizeIs(2));
  EXPECT_EQ(std::tuple(peers[0].peerUid, peers[0].header.elapse), std::tuple(int64_t{kPeer}, 300));
  EXPECT_EQ(std::tuple(peers[1].peerUid, peers[1].header.elapse), std::tuple(9, 500));
}

TEST_F(CallReporterTest, ReportsTheMilestonesOfTheDirectPath) {
  advance(50ms);
  const address_info_v2 ice{"127.0.2.1", {9000}};
  const address_info_v2 own{"127.0.0.5", {5000, 5001}};
  signals.p2pOpen.emit();
  signals.p2pJoinIce.emit(kPeer, 1, {{ice, own}}, {own, ice});
  signals.p2pStartStun.emit(kPeer, 1, 2);
  signals.p2pStunSucceeded.emit(kPeer, 1, 2, 3, "127.0.0.6:6000");
  signals.p2pSendDataBeginning.emit(kPeer, 1, 2, 3, 4);
  signals.p2pSwitch.emit(1);
  signals.p2pStunStat.emit(7, "a", "b", "c", "d", "e", "f");

  EXPECT_EQ(only(1016, &ReportItem::kavsdkP2POpen).header.elapse, 50);
  const auto joined = only(1014, &ReportItem::kavsdkJoinIce);
  EXPECT_THAT(joined.externalAddresses, ElementsAre(Pair("127.0.2.1:9000", "127.0.0.5:5000")));
  EXPECT_THAT(joined.localAddress, ElementsAre("127.0.0.5:5000", "127.0.2.1:9000"));
  const auto started = only(1012, &ReportItem::kavsdkStartStun);
  EXPECT_EQ(std::tuple(started.peerUid, started.openTs, started.joinIceTs), std::tuple(int64_t{kPeer}, 1, 2));
  const auto found = only(1015, &ReportItem::kavsdkSuccStun);
  EXPECT_EQ(std::tuple(found.joinIceTs, found.startStunTs, found.peerAddr), std::tuple(2, 3, "127.0.0.6:6000"));
  const auto sending = only(1013, &ReportItem::kavsdkSendDataBeginning);
  EXPECT_EQ(std::tuple(sending.joinIceTs, sending.startStunTs, sending.succStunTs), std::tuple(2, 3, 4));
  const auto switched = only(1018, &ReportItem::kavsdkP2PSwitch);
  EXPECT_EQ(std::tuple(switched.status, switched.reportTs), std::tuple(1, static_cast<int64_t>(now_ms())));
  const auto stat = only(1019, &ReportItem::kavsdkP2PStunStat);
  EXPECT_EQ(stat.code, 7);
  EXPECT_EQ(stat.stunId + stat.resource + stat.fromId + stat.toId + stat.sourceIp + stat.destIp, "abcdef");
}

TEST_F(CallReporterTest, CarriesTheObserversBytesButNoEmptyPayload) {
  const std::string bytes("\x00\xff", 2);
  for (const auto report : {&CallReporter::reportNetOb2, &CallReporter::reportNetOb3, &CallReporter::reportNetOb4}) {
    EXPECT_EQ((*reporter.*report)(""), -kErrInvalidArgument);
    EXPECT_EQ((*reporter.*report)(bytes), kOk);
  }
  EXPECT_EQ(only(1021, &ReportItem::kavsdkNetOb2).payload, bytes);
  EXPECT_THAT(only(1022, &ReportItem::kavsdkNetOb3).payload, ElementsAre(0, -1));
  EXPECT_THAT(only(1023, &ReportItem::kavsdkNetOb4).payload, ElementsAre(0, -1));
}

TEST_F(CallReporterTest, ReportsVideoFiguresForEachUser) {
  PVideoStats stats;
  stats.local = {.high = {1, 2, 3, 4, 5, 6, 7}, .low = {8, 9, 10, 11, 12, 13, 14}, .uplink = {15, 16, 17, 18, 19, 20}};
  stats.remotes = {{kPeer, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, {}}};
  signals.videoStats.emit(stats);

  const auto records = reportedCounters(server);
  ASSERT_THAT(records, SizeIs(2));
  // The local figures go by stream, then by the link.
  EXPECT_EQ(itemsOf(records[0]), (Items{{83, 4},
                                        {84, 5},
                                        {88, 11},
                                        {89, 12},
                                        {85, 1},
                                        {86, 2},
                                        {87, 6},
                                        {90, 15},
                                        {91, 16},
                                        {92, 17},
                                        {109, 18},
                                        {110, 19},
                                        {111, 20}}));
  EXPECT_FALSE(records[0].header.__isset.peer || records[0].header.__isset.cname);
  EXPECT_EQ(itemsOf(records[1]),
            (Items{{93, 3}, {94, 4}, {95, 6}, {96, 7}, {97, 2}, {98, 8}, {99, 10}, {100, 11}, {112, 12}}));
  EXPECT_EQ(records[1].header.peer, kPeer);
}

TEST_F(CallReporterTest, ReportsACounterWhenItChangesAndAFewEveryTime) {
  const Figures everyTime{{25, 0}, {33, 0}, {36, 0}, {37, 0}, {38, 0}, {39, 0}, {40, 0}, {41, 0}, {43, 0}};
  const auto with = [&](Figures changed) {
    changed.insert(everyTime.begin(), everyTime.end());
    return changed;
  };

  EXPECT_EQ(push(), with({{16, -1}}));
  reporter->addCounter(Counter::audioSendStalls, 2);
  reporter->addCounter(Counter::audioSendStalls, 3);
  call.notification().onWarning(kWarnRecordedSilence);
  EXPECT_EQ(push(), with({{3, 5}, {18, kWarnRecordedSilence}}));
  EXPECT_EQ(push(), everyTime);

  reporter.reset();
  call.notification().onWarning(kWarnRecordedSilence);
}

TEST_F(CallReporterTest, TheCountersFillTheIdsThatOtherFiguresLeaveFree) {
  for (size_t each = 0; each < kCounterCount; ++each) reporter->setCounter(static_cast<Counter>(each), 1);

  Figures expected;
  for (const int32_t id : counterIds()) expected[id] = 1;
  EXPECT_EQ(push(), expected);
}

TEST_F(CallReporterTest, ListsTheCountersByIdAndTheCountedErrorsAfterThem) {
  for (size_t each = 0; each < kCounterCount; ++each) reporter->setCounter(static_cast<Counter>(each), 1);
  for (const int32_t code : {1012, 1003}) reporter->countError(code);
  reporter->reportCounters();

  std::vector<int32_t> ids;
  for (const auto& item : only(1000, &ReportItem::kavsdkCounter).items) ids.push_back(item.id);
  std::vector<int32_t> expected = counterIds();
  expected.insert(expected.end(), {17, 17});
  EXPECT_EQ(ids, expected);
}

TEST_F(CallReporterTest, On2GReportsOnlyTheVitalCountersAndOnlyTheirChanges) {
  sigslot::has_slots listener;
  int reports = 0;
  signals.countersReported.connect(&listener, [&] { ++reports; });
  moveTo(networkOf(kNetwork2G));

  reporter->setCounter(Counter::remoteUsers, 3);
  EXPECT_THAT(push(), IsEmpty());
  EXPECT_THAT(server.datagrams(), IsEmpty());
  EXPECT_EQ(reports, 0);

  // What was held back is still news on a better network.
  moveTo(networkOf(kNetwork3G));
  EXPECT_THAT(push(), Contains(Pair(49, 3)));

  moveTo(networkOf(kNetwork2G));
  for (size_t each = 0; each < kCounterCount; ++each) reporter->setCounter(static_cast<Counter>(each), 1);
  EXPECT_EQ(push(), (Figures{{12, 1}, {13, 1}, {25, 1}, {33, 1}, {36, 1}, {37, 1}, {40, 1}, {41, 1}, {43, 1}}));
  EXPECT_THAT(push(), IsEmpty());
  EXPECT_EQ(reports, 2);
}

TEST_F(CallReporterTest, ReportsEachCountedErrorOnce) {
  moveTo(networkOf(kNetwork2G));
  for (const int32_t code : {1012, 1003, 1012}) reporter->countError(code);
  reporter->reportCounters();
  reporter->reportCounters();

  std::vector<std::tuple<int, int, int>> items;
  for (const auto& item : only(1000, &ReportItem::kavsdkCounter).items)
    items.emplace_back(item.id, item.tagErrorCode, item.value);
  EXPECT_THAT(items, ElementsAre(std::tuple(17, 1003, 1), std::tuple(17, 1012, 2)));
}

TEST_F(CallReporterTest, ResendsAnEventFiveTimesAndCountersTwice) {
  server.goSilent();
  signals.p2pOpen.emit();
  reporter->reportCounters();
  advance(120s);

  std::map<std::string, int> transmissions;
  for (const auto& datagram : server.datagrams()) ++transmissions[datagram.payload];
  EXPECT_THAT(transmissions, SizeIs(2));
  EXPECT_EQ(transmissions[server.datagrams().at(0).payload], 6);
  EXPECT_EQ(transmissions[server.datagrams().at(1).payload], 3);
}

}  // namespace
}  // namespace sorvan::test
