/*
 * Turns hand-filled answers of the directory servers, in several packet versions, into events with
 * toEvent and compares the code, the server's own code and the relays as text. No socket or clock
 * takes part, so each result follows from the packet alone.
 */
#include "sessions/directory/kavc_answers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

TEST(KavcAnswers, AServersCodeBecomesAnEventCode) {
  struct Case {
    uint32_t server;
    int32_t createChannel;
    int32_t relayList;
  };
  // Code 0 gives 103 because neither packet carries a relay. Codes 9, 10 and 11 differ for a
  // channel request but all become 105 for a relay list.
  for (const Case& each : std::initializer_list<Case>{
           {0, 103, 103}, {3, 105, 105}, {5, 101, 101}, {7, 102, 102}, {9, 110, 105}, {10, 109, 105}, {11, 101, 105}}) {
    PCreateChannelAndGetAddrs_Res_v3 channel;
    PGetKav_Res_v1 list;
    channel.code = list.code = each.server;
    EXPECT_EQ(toEvent(channel).code, each.createChannel) << each.server;
    EXPECT_EQ(toEvent(list).code, each.relayList) << each.server;
    EXPECT_EQ(toEvent(list).serverCode, each.server);
  }
}

TEST(KavcAnswers, ARelayWhoseAddressHasAnOddLengthIsSkipped) {
  PCreateChannelAndGetAddrs_Res_v4 answer;
  // Five bytes fit neither IPv4 nor IPv6.
  answer.relays = {{.ip = {1, 2, 3, 4, 5}, .port = 1}};
  EXPECT_EQ(toEvent(answer).code, 103);

  answer.relays.push_back({.ip = {192, 0, 2, 1}, .port = 2, .ticket = "a"});
  answer.relays.push_back({.ip = {0x20, 1, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, .port = 3, .ticket = "b"});
  EXPECT_EQ(toEvent(answer).code, 0);
  EXPECT_THAT(toEvent(answer).relays,
              ElementsAre(RelayAddress{"192.0.2.1", 2, "a"}, RelayAddress{"2001:db8::1", 3, "b"}));
}

TEST(KavcAnswers, ARelayListAlwaysNamesTheTestPort) {
  PGetKav_Res_v2 answer;
  answer.addresses = {{"10.0.0.1", {4000, 4001}}, {"2001:db8::1", {}}};
  EXPECT_THAT(toEvent(answer).relays, ElementsAre(RelayAddress{"10.0.0.1", 5888}, RelayAddress{"2001:db8::1", 5888}));

  // A refusal drops the relays although the packet still holds them.
  answer.code = 3;
  EXPECT_THAT(toEvent(answer).relays, IsEmpty());
}

}  // namespace
}  // namespace sorvan::test
