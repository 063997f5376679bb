// The stand-in servers are tested mostly by the clients that use them. This shows that they are fit to be relied on.

#include "standins/services/local_service.h"

#include <unistd.h>

#include <gmock/gmock.h>

#include "commons/time/clock.h"
#include "tests/support/manual_time.h"
#include "tests/support/scoped_variable.h"

namespace sorvan::test {
namespace {

using namespace standin;
using testing::ElementsAre;

// A user that says only what the test puts into its mouth.
struct Puppet : Server {
  Puppet(event_engine& loop, const std::string& host, uint32_t uid) : Server(loop, host), uid(uid) {
    listen(Transport::udp, kPort);
  }

  // Settles before it returns, so that a test can look at the answer on its next line.
  void sendTo(const ip::sockaddr_t& address, const packet& message) {
    send({address, kPort}, message);
    settle();
  }

  // Takes the message by value in order to fill in the channel and the user. The relay address has
  // to be set first, by logIn or by hand.
  template <class Packet>
  void tellRelay(Packet message) {
    message.cid = Directory::cidOf("room");
    message.uid = uid;
    sendTo(relay, message);
  }

  // In the order of arrival and with duplicates, since the tests judge loss, order and repetition
  // by this list alone.
  template <class Packet>
  std::vector<int> seqsOf() const {
    std::vector<int> seqs;
    for (const auto& message : received<Packet>()) seqs.push_back(message.seq);
    return seqs;
  }

  static constexpr uint16_t kPort = 7000;
  uint32_t uid;
  ip::sockaddr_t relay;
};

template <class Packet>
Packet numbered(uint16_t seq) {
  Packet message;
  message.seq = seq;
  return message;
}

PCreateChannelAndGetAddrs_v3 channelRequest(uint32_t uid) {
  PCreateChannelAndGetAddrs_v3 request;
  request.channelName = "room";
  request.uid = uid;
  return request;
}

struct LocalServiceTest : testing::Test {
  // The result of a login at one relay with the ticket for another.
  uint32_t logIn(Puppet& user, size_t relay, size_t ticketOf) {
    // Each login asks the directory anew, but the relays are read from its first answer. The login
    // result is the last one received, because a test may log the same user in several times.
    user.sendTo(ip::to_address(service.directory().host(), 8000), channelRequest(user.uid));
    const auto relays = user.received<PCreateChannelAndGetAddrs_Res_v3>().at(0).relays;
    user.relay = ip::to_address(ip::in_addr_to_string(relays.at(relay).ip), relays.at(relay).port);
    PLoginKav_v5 login;
    login.detail = {{LoginDetail::kStreams, "5"}};
    login.ticket = relays.at(ticketOf).ticket;
    user.tellRelay(login);
    return user.received<PLoginKavRes_v2>().back().res;
  }

  // With the two users on different relays, whatever passes between them has to cross from relay
  // to relay. A failed ASSERT leaves only this helper, and the test goes on.
  void meetOnDifferentRelays() {
    ASSERT_EQ(logIn(alice, 0, 0), 0);
    ASSERT_EQ(logIn(bob, 1, 1), 0);
  }

  // The loop is declared first because the service and both users hold on to it, and members are
  // destroyed in reverse order. The service precedes the users, which take their addresses from
  // its block.
  TestLoop loop;
  LocalService service{loop};
  Puppet alice{loop, service.block().address(101), 1};
  Puppet bob{loop, service.block().address(102), 2};
};

TEST_F(LocalServiceTest, HasAddressesOfItsOwnAndNamesThemInTheEnvironment) {
  const LocalService other(loop, {.directories = 2});
  EXPECT_NE(other.block().address(1), service.block().address(1));
  std::list<ScopedVariable> restored;
  // Each variable starts out as "stale", so the comparison below holds only if exportEnvironment
  // overwrites them all.
  for (const auto& [name, value] : other.environment()) restored.emplace_back(name.c_str(), "stale");
  other.exportEnvironment();
  EXPECT_EQ(settingsFromEnvironment(), other.settings());
}

TEST_F(LocalServiceTest, TheDirectoryAnswersOverTcpWhenDatagramsAreLost) {
  service.directory().setLink({.lossPercent = 100});
  const ip::sockaddr_t directory = ip::to_address(service.directory().host(), 25000);
  alice.sendTo(directory, channelRequest(0));
  EXPECT_TRUE(alice.received<PCreateChannelAndGetAddrs_Res_v3>().empty());

  // The blocking connect returns although the loop is not running, as the kernel completes the
  // handshake for a listening socket. The read must not block: the server can answer only while
  // runUntil turns the loop.
  const int link = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(link, &directory.any, directory.length()), 0);
  const std::string request = *pack_to_string(channelRequest(0));
  ASSERT_GT(write(link, request.data(), request.size()), 0);
  std::string answer(1000, '\0');
  ASSERT_TRUE(runUntil([&] { return recv(link, answer.data(), answer.size(), MSG_DONTWAIT) > 0; }));
  close(link);
  settle();
  // The request had uid 0, which makes the directory assign one.
  EXPECT_EQ(readAs<PCreateChannelAndGetAddrs_Res_v3>(answer).value().uid, Directory::kFirstAssignedUid);
}

TEST_F(LocalServiceTest, ARelayAdmitsItsOwnTicketsAndForgetsTheSilent) {
  EXPECT_EQ(logIn(alice, 0, 1), Relay::kBadTicket);
  // The ticket is right in the next login, so the 7 comes from the refusal alone, which lasts
  // until recover.
  service.relay().refuse(7);
  EXPECT_EQ(logIn(alice, 0, 0), 7);
  service.relay().recover();
  EXPECT_EQ(logIn(alice, 0, 0), 0);

  service.relay().goSilent();
  // A silent relay still receives and keeps its users, it just does not answer. The user is
  // dropped later, when nothing more has come from her for 12 seconds.
  alice.tellRelay(PPing1_v3());
  EXPECT_EQ(service.relay().received<PPing1_v3>().size(), 1);
  EXPECT_TRUE(alice.received<PPong1_v3>().empty());
  EXPECT_TRUE(service.relay().hasUser(alice.uid));
  advance(12s);
  EXPECT_FALSE(service.relay().hasUser(alice.uid));
}

TEST_F(LocalServiceTest, AudioLostOnEitherSideIsCountedAndSentAgain) {
  meetOnDifferentRelays();
  // Frame 1 never gets to the first relay, and frame 2 gets as far as the second relay but not to
  // bob. Of 0 to 3 he is left with 0 and 3.
  service.relay(0).dropIf<PAudioData_v2>(Direction::toServer, [](const auto& audio) { return audio.seq == 1; });
  service.relay(1).dropIf<PAudioData_v2>(Direction::toClient, [](const auto& audio) { return audio.seq == 2; });
  for (uint16_t seq = 0; seq < 4; ++seq) alice.tellRelay(numbered<PAudioData_v2>(seq));
  EXPECT_THAT(bob.seqsOf<PAudioData_v2>(), ElementsAre(0, 3));
  EXPECT_THAT(alice.seqsOf<PAudioData_v2>(), ElementsAre());

  PAudioRexferReq_v2 request;
  request.peer = alice.uid;
  request.seqs = {1, 2};
  bob.tellRelay(request);
  // The second relay had received frame 2 and sends it again itself, so just the request for 1
  // travels on to alice. That is why bob gets 2 before 1.
  EXPECT_THAT(alice.received<PAudioRexferReq_v2>().at(0).seqs, ElementsAre(1));
  alice.tellRelay(numbered<PAudioRexferRes_v2>(1));
  EXPECT_THAT(bob.seqsOf<PAudioRexferRes_v2>(), ElementsAre(2, 1));

  for (Puppet* user : {&alice, &bob}) user->tellRelay(PPing1_v3());
  advance(2s);
  // The first relay received 0, 2 and 3. The second counts the same three as sent to bob, with the
  // lost frame 2 and without the repeated ones. The 25 is a percentage: one frame of four, number
  // 1, never arrived.
  EXPECT_EQ(alice.received<PPong1_v3>().at(0).serverRx, 3);
  EXPECT_EQ(bob.received<PPong1_v3>().at(0).serverTx, 3);
  EXPECT_EQ(alice.received<PSpeakerReport>().at(0).stat.lost, 25);
}

TEST_F(LocalServiceTest, AViewerGetsTheStreamThatItChose) {
  meetOnDifferentRelays();
  const auto sendBothStreams = [&](uint16_t seq) {
    for (const uint8_t stream : {kVideoStreamHigh, kVideoStreamLow}) {
      // The stream is added to the number, so that the number tells which stream came through.
      // From 10 and 11 bob gets 10, the high one; after his choice he gets 21, the low one; after
      // the empty subscription he gets neither 30 nor 31.
      auto video = numbered<PVideoData3>(seq + stream);
      video.kindAndStream = stream;
      alice.tellRelay(video);
    }
  };
  sendBothStreams(10);
  PVideoBitrateReq choice;
  choice.peer = alice.uid;
  choice.stream = kVideoStreamLow;
  bob.tellRelay(choice);
  sendBothStreams(20);
  bob.tellRelay(PStreamSubscriptionReq());
  sendBothStreams(30);
  EXPECT_THAT(bob.seqsOf<PVideoData3>(), ElementsAre(10, 21));
  EXPECT_EQ(alice.received<PVideoSwitchStreamReq>().at(0).from, bob.uid);
}

TEST_F(LocalServiceTest, TheEchoPortSendsAudioBackWithoutATicket) {
  // The address is set by hand, without asking the directory, so there is no ticket to log in
  // with. On this port the sender gets her own audio back, which the other relay port does not do.
  alice.relay = ip::to_address(service.relay().host(), kRelayEchoPort);
  alice.tellRelay(PLoginKav_v5());
  alice.tellRelay(numbered<PAudioData_v2>(5));
  EXPECT_THAT(alice.seqsOf<PAudioData_v2>(), ElementsAre(5));
}

TEST_F(LocalServiceTest, ABadLinkIsBadInTheSameWayEachTime) {
  const auto echoes = [&](const LinkConditions& conditions) {
    // The history is cleared so that a run counts its own echoes only. The link is bad in one
    // direction, so a ping meets the bad conditions once: of 200 about 150 survive a loss of 25
    // percent, and duplication makes about 250. The last second lets late echoes arrive.
    alice.clearHistory();
    service.relay().setLink(Direction::toClient, conditions);
    for (uint16_t seq = 0; seq < 200; ++seq) {
      alice.sendTo(ip::to_address(service.relay().host(), kRelayEchoPort), numbered<PPingET>(seq));
      advance(20ms);
    }
    advance(1s);
    return alice.seqsOf<PPongET>();
  };
  EXPECT_NEAR(echoes({.lossPercent = 25}).size(), 150, 20);
  EXPECT_NEAR(echoes({.duplicatePercent = 25}).size(), 250, 20);
  const std::vector<int> shuffled = echoes({.reorderPercent = 25});
  EXPECT_EQ(shuffled.size(), 200);
  EXPECT_FALSE(std::is_sorted(shuffled.begin(), shuffled.end()));
  // Setting the link again starts its chances over, so the same seed gives the same order, not
  // just a similar one.
  EXPECT_EQ(echoes({.reorderPercent = 25}), shuffled);
  EXPECT_NE(echoes({.reorderPercent = 25, .seed = 2}), shuffled);
}

TEST_F(LocalServiceTest, TheIceServerIntroducesTwoUsersAndCanDelayTheirPath) {
  service.ice().setDirectPath({.delayMs = 40});
  const ip::sockaddr_t ice = ip::to_address(service.ice().host(), kFirstIcePort + 3);
  for (Puppet* user : {&alice, &bob}) {
    p_join_ice3 join;
    join.uid = user->uid;
    user->sendTo(ice, join);
  }
  EXPECT_EQ(bob.received<p_join_ice3_reply>().at(0).peers.size(), 2);

  p_stun_request3 request;
  request.fromUid = bob.uid;
  request.toUid = alice.uid;
  bob.sendTo(ice, request);
  // Each side is told where to reach the other, so for bob this is the address that leads to
  // alice.
  const auto addressOfPeer = [](const Puppet& user) {
    return user.received<p_start_stun3>().at(0).toAddresses.at(0).to_address();
  };
  const uint64_t sentAt = tick_ms();
  bob.sendTo(addressOfPeer(bob), p_ping_peer2());
  advance(1s);
  const auto ping = alice.received<p_ping_peer2>().at(0);
  // The tick is the time of arrival on the manual clock, so the full second of waiting does not
  // blur the 40 ms.
  EXPECT_EQ(ping.tick - sentAt, 40);
  EXPECT_EQ(ping.client.address, addressOfPeer(alice));
}

}  // namespace
}  // namespace sorvan::test
