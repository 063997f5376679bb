/*
 * Runs a KavcClient against a local directory that listens on three ports, over UDP and TCP.
 * start() builds a context and a client, join() and emit() raise the signals the client listens
 * to, and its answers come back through hub().kavcEvent into record(), which fills results. Time
 * is moved by advance(), so retries and timeouts can be checked to the millisecond. The tests
 * cover the choice of servers, the pauses between requests, what a job repeats, and the lifetime
 * of the client during its own events.
 */
#include "sessions/directory/kavc_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "sessions/packets/kavc_event.h"
#include "standins/services/local_service.h"
#include "tests/support/log_capture.h"
#include "tests/support/network_namespace.h"
#include "tests/support/test_context.h"

namespace sorvan::test {
namespace {

using standin::Directory;
using standin::Transport;
using testing::Each;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::SizeIs;
using testing::UnorderedElementsAre;

using ChannelRequest = PCreateChannelAndGetAddrs_v3;
using ChannelAnswer = PCreateChannelAndGetAddrs_Res_v3;

// An event, with copies of what it only pointed to.
struct Result : KavcEventData {
  ip::sockaddr_t from;
  std::vector<ip::sockaddr_t> silent;
};

// The engine stays idle and the test emits the signals, so that this client is the only one.
class KavcClientTest : public testing::Test, public sigslot::has_slots {
 protected:
  // The directory's three ports are three servers to the client.
  void start() { start(service.settings().directoryAddresses); }

  void start(std::vector<std::string> addresses, const std::string& parameters = "{}", std::string host = {}) {
    // The old client works on the call of the old context, so it has to go before emplace()
    // destroys that context. The parameters are set before the new client is built, so it finds
    // them in its constructor.
    client.reset();
    Settings settings = settingsWithoutServers();
    settings.directoryAddresses = std::move(addresses);
    settings.directoryHost = std::move(host);
    context.emplace(settings);
    context->startService();
    context->setParameters(parameters);
    hub().kavcEvent.connect(this, &KavcClientTest::record);
    client = std::make_unique<KavcClient>(context->call());
    results.clear();
  }

  // Results are read after the emission is over, so the pointers are followed here. A missing
  // server becomes an empty address and a missing list an empty vector.
  void record(const KavcEventData& event) {
    results.push_back({event, event.server != nullptr ? *event.server : ip::sockaddr_t{},
                       event.timedOutServers != nullptr ? *event.timedOutServers : std::vector<ip::sockaddr_t>{}});
  }

  void join(uint32_t uid = 7, const std::string& channel = "lobby") {
    CmdJoinChannel command;
    command.channelKey = "key";
    command.channelName = channel;
    command.info = "info";
    command.uid = uid;
    hub().joinChannel.emit(command);
    // Delivers the requests and answers under way without moving the clock, so a test can count
    // milliseconds from the join.
    settle();
  }

  void emit(sigslot::signal<>& signal) {
    signal.emit();
    settle();
  }

  void changeNetwork(const network_info_t& network, bool ipv6OnlyChanged) {
    // The monitor is updated before the signal, so that a receiver that asks it finds the new
    // network.
    context->engine.getNetworkMonitor().updateNetworkInfo(network);
    hub().networkChanged.emit(ipv6OnlyChanged, kNetworkLan, network.type);
    settle();
  }

  std::vector<int> takeCodes() {
    std::vector<int> codes;
    // The exchange empties results, so the next check sees just the events that come later.
    for (const Result& result : std::exchange(results, {})) codes.push_back(result.code);
    return codes;
  }

  template <class Request = ChannelRequest>
  static std::vector<standin::Seen<Request>> requests(const Directory& server, Transport transport = Transport::udp) {
    auto all = server.received<Request>();
    // The client asks over both transports at once; without this filter the counts of datagrams
    // would include the TCP requests.
    std::erase_if(all, [&](const auto& each) { return each.client.transport != transport; });
    return all;
  }

  CallSignals& hub() { return context->call().signals(); }
  ip::sockaddr_t directoryPort(uint16_t port) const { return ip::to_address(directory.host(), port); }

  const network_info_t kWifi{.ipv4 = "127.0.0.1", .ipv4_gateway = "127.0.0.1", .type = kNetworkWifi, .bssid = "0a:1b"};
  const network_info_t kIpv6Only{.ipv6 = "2001:db8::2", .type = kNetworkLan};

  LogCapture logged;
  TestLoop serverLoop;
  standin::LocalService service{serverLoop};
  Directory& directory = service.directory();
  std::optional<TestContext> context;
  // Declared after the context and the service, so it is destroyed before both.
  std::unique_ptr<KavcClient> client;
  std::vector<Result> results;
};

TEST_F(KavcClientTest, AJoinIsAnsweredWithoutAnyTimePassing) {
  start();
  directory.setCountry("CN");
  join();

  // One datagram for each of the three ports; the request over TCP is not counted here.
  ASSERT_THAT(requests(directory), SizeIs(3));
  const auto request = requests(directory).front();
  EXPECT_EQ(std::tie(request.ts, request.key, request.channelName, request.info, request.uid),
            std::make_tuple(now_ms(), "key", "lobby", "info", 7U));

  // The three datagrams are answered for certain. The lower bound leaves open whether the answer
  // over TCP is reported too.
  ASSERT_GE(results.size(), 3);
  const Result& first = results.front();
  EXPECT_EQ(first.code, kOk);
  EXPECT_EQ(first.cid, Directory::cidOf("lobby"));
  EXPECT_EQ(first.uid, 7);
  EXPECT_EQ(ip::address_to_string(first.from), directory.host());
  EXPECT_EQ(first.wanIp, ip::address_to_string(request.client.address));
  ASSERT_THAT(first.relays, SizeIs(2));
  const std::string relay = service.relay().host();
  EXPECT_EQ(first.relays[0], (RelayAddress{relay, standin::kRelayPort, standin::makeTicket(relay, first.cid, 7)}));
  for (size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].successCount, i + 1);
  EXPECT_EQ(context->call().country(), kCountryChina);
  EXPECT_EQ(context->call().serverTimeNow(), now_ms());

  results.clear();
  // A success ends the job: there is no further request and no timeout event in these 30 seconds.
  advance(30s);
  EXPECT_THAT(results, IsEmpty());
  EXPECT_THAT(requests(directory), SizeIs(3));
  EXPECT_EQ(logged.count("[kavc] job done, timer canceled"), 1);
}

TEST_F(KavcClientTest, TcpAloneIsEnoughForBothKindsOfJob) {
  // The loss hits datagrams and leaves TCP alone, so the one result has come over the TCP link to
  // port 25000, the first choice among the three ports.
  directory.setLink({.lossPercent = 100});
  start();
  join();
  ASSERT_THAT(results, SizeIs(1));
  EXPECT_EQ(results[0].from, directoryPort(25000));
  // Once the job is done, the silence of the others is nobody's concern.
  advance(10s);
  EXPECT_THAT(takeCodes(), ElementsAre(kOk));

  emit(hub().requestKavList);
  ASSERT_THAT(results, SizeIs(1));
  EXPECT_EQ(results[0].cid, KavcEventData::kNoChannel);
  // The list request is a new job: its count starts at 1 again, and its response time is 0
  // although 10 seconds have passed since the join.
  EXPECT_EQ(results[0].successCount, 1);
  EXPECT_EQ(results[0].responseTime, 0);
  EXPECT_EQ(requests<PGetKav_v1>(directory, Transport::tcp).at(0).vendorKey, TestContext::kVendorKey);
}

TEST_F(KavcClientTest, ADeadTcpLinkIsReplacedByOneToTheNextServer) {
  directory.setLink({.lossPercent = 100});
  const standin::LoopbackBlock& block = service.block();
  // The last address is tried first, so the directory's own host comes after the other three.
  start({directory.host(), block.address(101), block.address(102), block.address(103)});
  join();
  EXPECT_THAT(results, IsEmpty());
  advance(2s);
  // The unanswered datagrams are reported first, then the answer over the TCP link that has moved
  // on to the directory.
  EXPECT_THAT(takeCodes(), ElementsAre(kErrLookupChannelTimedOut, kOk));
}

TEST_F(KavcClientTest, SilentServersTimeOutTogetherAndAreAskedUntilOneAnswers) {
  start();
  directory.goSilent();
  join();
  // The limit is 2000 ms: one millisecond earlier nothing is reported, and at the limit one event
  // names all three servers in the order they were asked.
  advance(1999ms);
  EXPECT_THAT(results, IsEmpty());
  advance(1ms);
  ASSERT_THAT(results, SizeIs(1));
  EXPECT_THAT(results[0].silent, ElementsAre(directoryPort(25000), directoryPort(1080), directoryPort(8000)));
  EXPECT_EQ(context->events.count(Event::warning, kErrLookupChannelTimedOut), 1);

  advance(28s);
  // Timeouts fall at 2, 4 and so on up to 30 seconds, which makes 15 with the first one, still in
  // results.
  EXPECT_EQ(takeCodes(), std::vector<int>(15, kErrLookupChannelTimedOut));
  // Rounds go out at 0, 2, 4 and so on up to 30 seconds: 16 rounds to three ports each.
  EXPECT_THAT(requests(directory), SizeIs(16 * 3));
  EXPECT_THAT(requests(directory, Transport::tcp), SizeIs(3)) << "a mute connection is given up after ten seconds";

  directory.recover();
  advance(2s);
  EXPECT_EQ(results.back().code, kOk);
  // Counted from the join and not from the request that was answered: 30 seconds of silence and 2
  // more until the next round.
  EXPECT_EQ(results.back().responseTime, 32000);
}

TEST_F(KavcClientTest, ARefusingServerIsLeftAloneForLongerEachTime) {
  // One address and one port make a single server, so its pauses are not mixed with requests to
  // others.
  start({}, R"({"rtc.kavc_port":1080,"rtc.kavc_list":[")" + directory.host() + "\"]}");
  directory.refuse(DirectoryCode::kInvalidVendorKey);
  const uint64_t joined = tick_ms();
  join();
  EXPECT_THAT(takeCodes(), ElementsAre(kErrInvalidVendorKey, kErrInvalidVendorKey)) << "over UDP and over TCP";
  EXPECT_GE(context->events.count(Event::error, kErrInvalidVendorKey), 1);

  advance(70s);
  std::vector<uint64_t> times;
  for (const auto& request : requests(directory)) times.push_back(request.tick - joined);
  // The pauses are 4, 8, 16 and 30 seconds, and the client looks for a free server once a second.
  // A pause must be exceeded, not just reached: refused at 0, the server is free after 4 s and
  // asked at 5; then 5 + 8 = 13 gives 14, 14 + 16 = 30 gives 31, and 31 + 30 = 61 gives 62. The
  // next request would fall after the 70 seconds.
  EXPECT_THAT(times, ElementsAre(0, 5000, 14000, 31000, 62000));
}

TEST_F(KavcClientTest, AnAnswerWithoutRelaysCountsAsARefusal) {
  start();
  directory.setRelays({});
  join();
  advance(4s);
  // Three answers over UDP and one over TCP. For the next 4 seconds the servers are left alone, as
  // after a refusal, and the request at 5 seconds succeeds.
  EXPECT_EQ(takeCodes(), std::vector<int>(4, kErrNoAvailableChannel));

  directory.setRelays({service.relay().host()});
  advance(1s);
  EXPECT_EQ(results.at(0).code, kOk);
}

TEST_F(KavcClientTest, ARenewedKeyGoesOutWithTheNextRequest) {
  start();
  directory.refuseKey("key", DirectoryCode::kDynamicKeyExpired);
  join();
  EXPECT_EQ(takeCodes(), std::vector<int>(4, kErrDynamicKeyExpired));

  context->setParameters(R"({"rtc.renew_dynamic_key":"fresh"})");
  // The empty value must not replace the key set just before; the next request still carries
  // "fresh".
  context->setParameters(R"({"rtc.renew_dynamic_key":""})");
  settle();
  // A new key does not send anything by itself. It waits for the pause after the refusal to end.
  EXPECT_THAT(results, IsEmpty());
  advance(5s);
  EXPECT_EQ(requests(directory).back().key, "fresh");
  EXPECT_EQ(results.at(0).code, kOk);

  client.reset();
  // Nobody is left to take this key. The change must not reach the destroyed client.
  context->setParameters(R"({"rtc.renew_dynamic_key":"for nobody"})");
}

TEST_F(KavcClientTest, AskingAgainKeepsTheAssignedUidAndCountsOn) {
  start();
  // With uid 0 the server chooses one. The repeated request has to carry that uid, or the user
  // could be given another in the middle of a call.
  join(/*uid=*/0);
  const uint32_t assigned = results.at(0).uid;
  const size_t answers = takeCodes().size();
  directory.clearHistory();

  advance(3s);
  emit(hub().createChannelAgain);
  ASSERT_THAT(requests(directory), SizeIs(3));
  EXPECT_THAT(requests(directory), Each(Field(&ChannelRequest::uid, assigned)));
  // Asking again continues the count of the join, unlike a job of the other kind, which starts at
  // 1.
  EXPECT_EQ(results.at(0).successCount, answers + 1);
}

TEST_F(KavcClientTest, AnEchoTestThatRunsOutOfRelaysGetsAnotherList) {
  start();
  emit(hub().requestKavList);
  results.clear();
  // The signal repeats the kind of job that ran last. After a list request that is another list
  // and not a channel request, for which there is no channel name.
  emit(hub().createChannelAgain);
  EXPECT_EQ(results.at(0).relays.at(0), (RelayAddress{service.relay().host(), 5888}));
  EXPECT_THAT(directory.received<ChannelRequest>(), IsEmpty());
}

TEST_F(KavcClientTest, ANetworkChangeRepeatsAFinishedJobAndLeavesARunningOne) {
  start();
  join();
  // Silence keeps the repeated job open, so that the second change meets a running job.
  directory.goSilent();
  changeNetwork(kWifi, false);
  // Three datagrams of the join and three of its repetition.
  EXPECT_THAT(requests(directory), SizeIs(6));

  directory.clearHistory();
  directory.recover();
  changeNetwork(kWifi, false);
  EXPECT_THAT(directory.received<ChannelRequest>(), IsEmpty());
}

TEST_F(KavcClientTest, ANetworkChangeRepeatsOnlyTheKindOfJobThatTheClientIsAskedFor) {
  start();
  // As the last-mile test has it: no channel, only relay lists.
  client = std::make_unique<KavcClient>(context->call(), KavcClient::Signals{.kavcEvent = &hub().kavcEvent,
                                                                             .requestKavList = &hub().requestKavList,
                                                                             .networkChanged = &hub().networkChanged});
  // No job has been started yet, so there is nothing to repeat. The log line would betray an
  // attempt to ask for a channel without a name.
  changeNetwork(kWifi, false);
  EXPECT_EQ(logged.count(LogLevel::error, "[kavc] invalid channel name to create channel"), 0);
  EXPECT_THAT(results, IsEmpty());

  emit(hub().requestKavList);
  changeNetwork(kWifi, false);
  EXPECT_THAT(requests<PGetKav_v1>(directory), SizeIs(6));
  EXPECT_THAT(directory.received<ChannelRequest>(), IsEmpty());
}

TEST_F(KavcClientTest, AStrangersAnswerAndAShortOneChangeNothing) {
  start();
  directory.goSilent();
  // The silent directory leaves the requests open, and they tell the addresses to which forged
  // answers can be sent.
  join();
  const standin::Client asker = requests(directory).at(0).client;
  const standin::Client askerOverTcp = requests(directory, Transport::tcp).at(0).client;
  directory.recover();

  ChannelAnswer answer;
  answer.relays = {{.ip = parse_ipv4("192.0.2.1"), .port = 1, .ticket = "ticket"}};
  packer packed;
  ASSERT_TRUE(answer.pack(packed));
  const std::string whole(packed.bytes());

  // The first sender has a known port at a foreign address, the second the right address with a
  // port that is not among the three.
  for (const auto& stranger : {ip::to_address(service.block().address(100), 8000), directoryPort(8001)}) {
    standin::DatagramSocket(serverLoop, stranger, nullptr).send(asker.address, whole);
  }
  // Tries each length from the bare header up to one byte less than the whole packet.
  for (size_t length = wire::kHeaderSize; length < whole.size(); ++length) {
    std::string cut = whole.substr(0, length);
    // Here the header still names the full length, so the length alone shows that bytes are
    // lacking.
    directory.send(asker, cut);
    cut[0] = static_cast<char>(length);  // so that only the body gives it away
    directory.send(asker, cut);
    // Over TCP just the version with the matching length is sent. On a stream, a length that is
    // too large would make the reader take the next packet for the rest of this one.
    directory.send(askerOverTcp, cut);
    settle();
  }
  EXPECT_THAT(results, IsEmpty());
  advance(2s);
  // All three servers still count as silent, so none of the packets above was taken for an answer.
  EXPECT_THAT(results.at(0).silent, SizeIs(3));

  results.clear();
  // The uncut packet from the right server is accepted, which shows that its content was not what
  // made the others fail.
  directory.send(asker, whole);
  settle();
  EXPECT_THAT(takeCodes(), ElementsAre(kOk));
}

TEST_F(KavcClientTest, ConfiguredServersReplaceTheUsualOnes) {
  const Directory own(serverLoop, service.block().address(100), {"192.0.2.9"});
  start({directory.host()}, R"({"rtc.kav_list":["relay"],"rtc.kavc_list":[")" + own.host() + "\"]}");
  join();
  EXPECT_THAT(requests(own), SizeIs(3));
  EXPECT_THAT(directory.received<ChannelRequest>(), IsEmpty());
  EXPECT_EQ(results.back().relays.at(0).ip, "192.0.2.9") << "a name is no relay";

  // Valid addresses in the parameter replace the relays of the answer. The configured port applies
  // to a channel answer, while a relay list keeps 5888.
  context->setParameters(R"({"rtc.kav_list":["192.0.2.1","::1"],"rtc.kav_port":4002})");
  emit(hub().createChannelAgain);
  EXPECT_THAT(results.back().relays, ElementsAre(RelayAddress{"192.0.2.1", 4002}, RelayAddress{"::1", 4002}));
  emit(hub().requestKavList);
  EXPECT_THAT(results.back().relays, ElementsAre(RelayAddress{"192.0.2.1", 5888}, RelayAddress{"::1", 5888}));
}

TEST_F(KavcClientTest, WithoutAChannelOrWithoutServersItOnlyLogs) {
  start();
  join(7, "");
  advance(5s);
  // The missing name is reported once and not retried, unlike the missing servers below.
  EXPECT_EQ(logged.count(LogLevel::error, "[kavc] invalid channel name to create channel"), 1);
  EXPECT_THAT(directory.received<ChannelRequest>(), IsEmpty());

  start({}, "{}");
  join();
  advance(5s);
  // One attempt at the join and one in each of the next 5 seconds.
  EXPECT_EQ(logged.count(LogLevel::error, "[kavc] no available kavc to be selected"), 6);
  EXPECT_THAT(results, IsEmpty());
}

TEST_F(KavcClientTest, AReceiverMayDestroyItOnAnyEvent) {
  const std::function<void()> moods[] = {
      [] {},
      [&] { directory.refuse(3); },
      [&] { directory.goSilent(); },
  };
  // Two links and three moods make six cases, so the event that destroys the client comes from a
  // datagram, from the TCP link or from the timeout.
  for (const uint32_t udpLoss : {0, 100}) {
    for (const auto& setMood : moods) {
      directory.recover();
      directory.setLink({.lossPercent = udpLoss});
      setMood();
      start();
      // record() was connected in start() and so runs before this receiver; the next one runs
      // after it. The same event is thus stored once before and once after the client is
      // destroyed, and what it points to has to stay valid until the emission ends.
      hub().kavcEvent.connect(this, [this](const KavcEventData&) { client.reset(); });
      hub().kavcEvent.connect(this, [this](const KavcEventData& event) { record(event); });
      join();
      advance(5s);
      // More than two would mean that something still acts for the destroyed client in the 5
      // seconds.
      ASSERT_THAT(results, SizeIs(2));
      EXPECT_EQ(results[1].from, results[0].from);
      EXPECT_EQ(results[1].silent, results[0].silent);
    }
  }
}

TEST_F(KavcClientTest, AJobStartedByAReceiverKeepsItsTcpLink) {
  directory.setLink({.lossPercent = 100});
  start();
  hub().kavcEvent.connect(this, [this](const KavcEventData&) {
    // record() runs first, so the size is 1 during the first event. Without the condition each
    // answer would start another job without end.
    if (results.size() == 1) hub().createChannelAgain.emit();
  });
  join();
  // The second job starts inside the event of the first. If the client closed its link after that
  // emission, it would cut off the new job, and with all datagrams lost the second kOk would not
  // come.
  EXPECT_THAT(takeCodes(), ElementsAre(kOk, kOk));
}

TEST_F(KavcClientTest, AJoinThatHasOnlyAHostNameGoesOutWhenThatIsResolved) {
  if (!runsInOwnNetwork()) return;
  const Directory named(serverLoop, "127.0.0.1", {"192.0.2.9"});
  start({}, "{}", "localhost");
  // Names are looked up only on a network under which the cache can file them.
  context->engine.getNetworkMonitor().updateNetworkInfo(kWifi);
  // start() built its client before the network was known, so another one is needed for the
  // lookup.
  client = std::make_unique<KavcClient>(context->call());
  join();
  // join() returns before the name is resolved, so the loop has to run until the held request is
  // answered.
  ASSERT_TRUE(runUntil([&] { return !results.empty(); }));
  EXPECT_EQ(results[0].code, kOk);

  // The next client finds the name in the cache, while it is being constructed.
  results.clear();
  client = std::make_unique<KavcClient>(context->call());
  join();
  EXPECT_EQ(results.at(0).code, kOk);
}

TEST_F(KavcClientTest, MovesToIpv6AndAsksEachServerInItsOwnVersion) {
  if (!runsInOwnNetwork()) return;
  ip("address add 64:ff9b::c000:201/128 dev lo nodad");
  ip("address add 192.0.2.1/32 dev lo");
  const Directory overIpv4(serverLoop, "192.0.2.1", {"192.0.2.9"});
  const Directory translated(serverLoop, "64:ff9b::c000:201", {"192.0.2.9"});
  const Directory native(serverLoop, "::1", {"2001:db8::9"});
  start({}, R"({"rtc.kavc_port":8000,"rtc.kavc_list":["192.0.2.1","::1"]})");
  join();
  EXPECT_THAT(requests(overIpv4), SizeIs(1));

  results.clear();
  changeNetwork(kIpv6Only, true);
  // The translated server is an IPv4 server and gets the v3 request, whereas the native one gets
  // v4. Relay lists are asked for with v2 from both.
  EXPECT_THAT(requests(translated), SizeIs(1));
  EXPECT_THAT(requests<PCreateChannelAndGetAddrs_v4>(native), SizeIs(1));
  // A set, because neither the order of the answers nor a repeated one matters here.
  std::set<std::string> relays;
  for (const Result& result : results) relays.insert(result.relays.at(0).ip);
  EXPECT_THAT(relays, UnorderedElementsAre("192.0.2.9", "2001:db8::9"));

  emit(hub().requestKavList);
  EXPECT_THAT(requests<PGetKav_v2>(translated), SizeIs(1));
  EXPECT_THAT(requests<PGetKav_v2>(native), SizeIs(1));
  EXPECT_EQ(results.back().cid, KavcEventData::kNoChannel);
}

}  // namespace
}  // namespace sorvan::test
