#include "sorvan/error_code.h"
#include "tests/call/call_fixture.h"
#include "tests/support/reported.h"

namespace sorvan::test {
namespace {

using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::Ge;
using testing::Gt;
using testing::IsEmpty;
using testing::IsSupersetOf;
using testing::Le;
using testing::Pair;
using testing::SizeIs;

class CallReportsTest : public CallTest {
 protected:
  // The id is that of the latest join. After a second one, the helpers below no longer find the
  // records of the first call.
  void join() {
    alice.join();
    sid = alice.call().sessionId();
  }

  // The member says which part of a report item to read, and has to be the one that belongs to the
  // uri.
  template <class Record>
  std::vector<Record> alices(int32_t uri, Record ReportItem::*member) {
    std::vector<Record> records = reported(server, uri, member);
    std::erase_if(records, [this](const Record& record) { return record.header.sid != sid; });
    return records;
  }

  // Her one record of that type, which says whose it is. Throws when there is none.
  template <class Record>
  Record alicesOnly(int32_t uri, Record ReportItem::*member) {
    // More than one record fails the test, but it goes on with the first.
    const std::vector<Record> records = alices(uri, member);
    EXPECT_THAT(records, SizeIs(1)) << "of type " << uri;
    EXPECT_EQ(std::tuple(records.at(0).header.cname, records.at(0).header.uid), std::tuple(kChannel, kAlice)) << uri;
    return records.at(0);
  }

  // The newest value of each of her counters.
  Figures alicesFigures() {
    Figures figures;
    // Later records overwrite earlier ones, counter by counter. One that is missing from the
    // newest record keeps its last reported value.
    for (const auto& record : alices(1000, &ReportItem::kavsdkCounter)) {
      for (const auto& item : record.items) figures[item.id] = item.value;
    }
    return figures;
  }

  int apiResults(const char* api, int result) { return alice.events().count(Event::apiCallExecuted, api, result); }

  standin::ReportServer& server = service.report();
  std::string sid;
};

TEST_F(CallReportsTest, ACallTellsItsStoryFromJoinToQuit) {
  setForBoth(R"({"rtc.video.enabled": true})");
  join();
  // Gives Alice a head start of 500 ms, the least that can have elapsed for her when Bob and his
  // video appear. With the 2500 ms below, her call lasts the 3000 ms that the quit record must
  // show.
  advance(500ms);
  bob.join();
  advance(2500ms);
  alice.leave();

  const auto session = alicesOnly(1001, &ReportItem::kavsdkSession);
  EXPECT_EQ(std::tuple(session.vk, session.cheVer, session.net1), std::tuple(kVendorKey, "stand-in", kNetworkLan));
  EXPECT_FALSE(session.__isset.lsid || session.__isset.fsid || session.__isset.pnq);

  const int64_t cid = standin::Directory::cidOf(kChannel);
  const auto answer = alices(1002, &ReportItem::kavsdkKavc).at(0);
  EXPECT_EQ(std::tuple(answer.header.cid, answer.serverIp, answer.firstSuccess),
            std::tuple(cid, directory().host(), true));

  const auto login = alicesOnly(1003, &ReportItem::kavsdkKav);
  EXPECT_EQ(std::tuple(login.header.cid, login.serverIp, login.firstSuccess), std::tuple(cid, relay().host(), true));

  const auto peer = alicesOnly(1006, &ReportItem::kavsdkPeer);
  EXPECT_EQ(peer.peerUid, kBob);
  EXPECT_THAT(peer.header.elapse, AllOf(Ge(500), Le(700)));

  const auto local = alicesOnly(1007, &ReportItem::kavsdkViLocalFrame);
  EXPECT_EQ(std::tuple(local.width, local.height), std::tuple(640, 360));
  const auto remote = alicesOnly(1008, &ReportItem::kavsdkViRemoteFrame);
  EXPECT_EQ(std::tuple(remote.peerUid, remote.width, remote.height), std::tuple(kBob, 640, 360));
  EXPECT_THAT(remote.header.elapse, AllOf(Ge(500), Le(1500)));

  const auto quit = alicesOnly(1005, &ReportItem::kavsdkQuit);
  EXPECT_EQ(std::tuple(quit.header.cid, quit.header.lts - session.header.lts), std::tuple(cid, 3000));
}

TEST_F(CallReportsTest, TheRelayThatDiedIsNamedAndThenItsSuccessor) {
  join();
  // She has logged in to this relay already, so its name is expected twice: with the success, and
  // with the timeout that makes her move on.
  relay(0).goSilent();
  advance(15s);

  std::vector<std::pair<std::string, int32_t>> events;
  for (const auto& event : alices(1003, &ReportItem::kavsdkKav)) events.emplace_back(event.serverIp, event.ec);
  EXPECT_THAT(events, ElementsAre(Pair(relay(0).host(), kOk), Pair(relay(0).host(), kErrOpenChannelTimedOut),
                                  Pair(relay(1).host(), kOk)));
}

TEST_F(CallReportsTest, TheCountersDescribeTheMediaThatFlows) {
  // Live video keeps the audio settings as they are given.
  setForBoth(R"({"rtc.video.enabled": true, "rtc.channel_profile": 1})");
  // These two settings come back as counters 22 and 23.
  alice.set(R"({"rtc.audio.frames_per_packet": 3, "rtc.audio.interleaves_per_packet": 1})");
  join();
  bob.join();
  advance(14s);

  const Figures figures = alicesFigures();
  // Users; frames recorded and played; audio packets sent, received and played out; packetization; the widest gap.
  EXPECT_THAT(figures, IsSupersetOf(Figures{
                           {49, 1}, {12, 50}, {13, 50}, {78, 50}, {80, 50}, {55, 50}, {22, 3}, {23, 1}, {10, 20}}));
  // Video: the widest gap, packets sent and received, frames encoded and decoded. Then rates: audio, all, reports.
  for (const int32_t id : {11, 81, 82, 64, 75, 19, 20, 36, 37, 48}) EXPECT_THAT(figures, Contains(Pair(id, Gt(0))));
  EXPECT_THAT(figures, IsSupersetOf(Figures{{85, 640}, {95, 640}}));
  EXPECT_EQ(alice.events().count(Event::warning), 0);
}

TEST_F(CallReportsTest, TheCountersDescribeTrouble) {
  join();
  advance(1s);
  // Called as the media library would. The first error is only counted, in 17, while the second
  // leaves its code in 18.
  alice.media().observer()->onCountedError(kErrStartRecording);
  alice.media().observer()->onError(kErrRecordAudio);
  settle();
  alice.setNetwork(wifiNetwork());
  advance(7s);
  EXPECT_THAT(alicesFigures(), IsSupersetOf(Figures{{17, 1}, {18, kErrRecordAudio}, {45, kNetworkWifi}}));
  EXPECT_EQ(alicesOnly(1020, &ReportItem::kavsdkNetworkInformation).networkType, kNetworkWifi);

  // A silent microphone is a stall at each look, but a muted one is not.
  advance(500ms);
  alice.set(standin::key::kAudioSend, "false");
  advance(6500ms);
  alice.set("rtc.audio.mute_me", "true");
  advance(11s);
  EXPECT_THAT(alicesFigures(), IsSupersetOf(Figures{{3, 2}, {25, 1}}));
}

TEST_F(CallReportsTest, ControlPacketsHaveARateOfTheirOwn) {
  join();
  bob.join();
  for (User* user : {&alice, &bob}) user->set(standin::key::kAudioRegular, "false");
  advance(14s);
  const Figures figures = alicesFigures();
  // Audio now travels inside broadcasts, so the rates of control packets, 46 and 47, have to
  // exceed those of audio, 19 and 20.
  EXPECT_THAT(figures, IsSupersetOf({Pair(46, Gt(figures.at(19))), Pair(47, Gt(figures.at(20)))}));
  EXPECT_THAT(figures, Contains(Pair(79, 50)));
}

TEST_F(CallReportsTest, TheNextEngineNamesTheCallThatNeverEndedOrNeverJoined) {
  const auto nextSession = [this](const TempFolder& folder) {
    // Takes over the folder of another user's engine, and with it whatever that engine noted there
    // about its calls. The newest session record is then the one this engine has just sent.
    TestEngine next({.settings = service.settings(), .folder = &folder});
    next.join(kChannel, kCarol);
    advance(1s);
    next.leave();
    const auto session = reported(server, 1001, &ReportItem::kavsdkSession).back();
    return std::tuple(session.lsid, session.fsid);
  };

  // While Alice talks, her folder is as a crash would leave it.
  join();
  EXPECT_EQ(nextSession(alice.folder()), std::tuple(sid, ""));

  // Without an answer from the directory Bob's call never joins. It has to recover before the next
  // engine starts, which needs it to join.
  directory().goSilent();
  bob.join();
  const std::string failed = bob.call().sessionId();
  bob.leave();
  directory().recover();
  EXPECT_EQ(nextSession(bob.folder()), std::tuple("", failed));
  // An unfinished call is named once. The engine before this one joined and left properly, so it
  // leaves nothing to name.
  EXPECT_EQ(nextSession(bob.folder()), std::tuple("", ""));
}

TEST_F(CallReportsTest, ARatingNeedsACallIdAndAVendorKeyButNoCall) {
  CmdCallRate command;
  command.rating = 4;
  command.description = "clear";
  alice.send(command);
  EXPECT_EQ(apiResults("rtc.api.rate", kErrInvalidArgument), 1);

  command.callId = "AN-EARLIER-CALL";
  TestEngine keyless({.settings = service.settings(), .vendorKey = ""});
  keyless.send(command);
  EXPECT_EQ(keyless.events().count(Event::apiCallExecuted, "rtc.api.rate", kErrInvalidVendorKey), 1);

  alice.send(command);
  EXPECT_EQ(apiResults("rtc.api.rate", kOk), 1);
  const auto ratings = reported(server, 1009, &ReportItem::kavsdkRating);
  // The two commands refused above must not have reached the server.
  ASSERT_THAT(ratings, SizeIs(1));
  EXPECT_EQ(std::tuple(ratings[0].header.sid, ratings[0].vk, ratings[0].rating, ratings[0].description),
            std::tuple("AN-EARLIER-CALL", kVendorKey, 4, "clear"));
}

TEST_F(CallReportsTest, WebAgentStatisticsGoOutOnlyDuringACall) {
  CmdWebAgentVideoStats command;
  std::tie(command.uid, command.stat1, command.stat2, command.stat3, command.stat4) = std::tuple(kBob, 1, 2, 3, 4);
  // Sent before the call, so it must leave no record: the one found below carries the session id
  // of the call.
  alice.send(command);
  join();
  alice.send(command);

  const auto records = reportedCounters(server);
  ASSERT_THAT(records, SizeIs(1));
  EXPECT_EQ(std::tuple(records[0].header.sid, records[0].header.peer), std::tuple(sid, kBob));
  // The ids do not follow the order of the fields: stat2 goes out as 125 and stat3 as 123.
  EXPECT_EQ(itemsOf(records[0]), (Items{{122, 1}, {123, 3}, {125, 2}, {124, 4}}));
}

TEST_F(CallReportsTest, AnEchoTestHasNeitherReportsNorStatistics) {
  alice.startEchoTest();
  // Long enough for several of the statistics that a call would give every two seconds.
  advance(10s);
  alice.stopEchoTest();
  EXPECT_THAT(server.datagrams(), IsEmpty());
  EXPECT_EQ(alice.events().count(Event::rtcStats) + alice.events().count(Event::leaveChannel), 0);
}

TEST_F(CallReportsTest, TheApplicationGetsStatisticsEveryTwoSecondsAndWhenItLeaves) {
  meet();
  advance(8s);
  const Events ticks = alice.events().all(Event::rtcStats);
  ASSERT_THAT(ticks, SizeIs(4));
  const RtcStats& before = ticks[2].stats;
  const RtcStats& now = ticks[3].stats;
  EXPECT_EQ(std::tuple(now.duration, now.userCount), std::tuple(8, 2));
  // Bytes times 8 are bits, and bits per millisecond are kilobits per second. 10000 more bytes in
  // the 2000 ms between two ticks make 40.
  EXPECT_EQ(now.txKbps, (now.txBytes - before.txBytes) * 8 / 2000);
  EXPECT_EQ(now.rxKbps, (now.rxBytes - before.rxBytes) * 8 / 2000);
  EXPECT_GT(std::min(now.txKbps, now.rxKbps), 20);

  alice.leave();
  advance(4s);
  // Two more ticks would have come in these 4 s if leaving did not stop them.
  EXPECT_EQ(alice.events().count(Event::rtcStats), 4);
  ASSERT_EQ(alice.events().count(Event::leaveChannel), 1);
  const RtcStats last = alice.events().last(Event::leaveChannel).stats;
  // The figures are taken anew on leaving, not copied from the last tick, which said 8 s.
  EXPECT_EQ(std::tuple(last.duration, last.userCount), std::tuple(9, 2));
  EXPECT_GT(last.txBytes, now.txBytes);

  // The next call starts from nothing.
  alice.join();
  alice.leave();
  EXPECT_EQ(alice.events().last(Event::leaveChannel).stats.duration, 0);
  // Had the bytes of the first call been carried over, they would exceed its first tick.
  EXPECT_LT(alice.events().last(Event::leaveChannel).stats.txBytes, ticks[0].stats.txBytes);
}

}  // namespace
}  // namespace sorvan::test
