/*
 * Checks in which order the list hands out relay servers, with which ticket, and how long it
 * counts them as in use. Addresses go in through update, select gives them out one at a time, and
 * reportFailure and release end their use in different ways. The fixture keeps the list and the
 * last selected address between the steps of a test, so an expectation depends on the calls before
 * it.
 */
#include "sessions/relay/kav_server_list.h"

#include <gmock/gmock.h>

#include "commons/time/clock.h"
#include "sessions/packets/kavc_event.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint16_t kPort = 4001;

RelayAddress relay(const std::string& host, const std::string& ticket) { return {host, kPort, ticket}; }
ip::sockaddr_t at(const std::string& host) { return ip::to_address(host, kPort); }

class KavServerListTest : public testing::Test {
 protected:
  // The tickets of the servers that can be had, in the order in which they come.
  std::vector<std::string> selectAll(bool wantIpv4 = true) {
    std::vector<std::string> tickets;
    // A server that has been given out is in use and is passed over by the next select, which is
    // why the loop ends.
    for (std::string ticket; list.select(selected, ticket, wantIpv4);) tickets.push_back(ticket);
    return tickets;
  }

  KavServerList list;
  ip::sockaddr_t selected;
};

TEST_F(KavServerListTest, PutsNewAndRecycledServersFirstAndKeepsTheirOldTickets) {
  list.update({relay("192.0.2.1", "a"), relay("192.0.2.2", "b")});
  EXPECT_THAT(selectAll(), ElementsAre("a", "b"));
  list.reportFailure(at("192.0.2.1"));
  EXPECT_THAT(selectAll(), IsEmpty());

  list.update({relay("192.0.2.3", "c")});
  list.reportFailure(at("192.0.2.3"));  // not in use
  list.update({relay("192.0.2.1", "A"), relay("192.0.2.2", "B"), relay("192.0.2.4", "d"), relay("192.0.2.3", "C")});
  EXPECT_THAT(selectAll(), ElementsAre("a", "d", "c"));
}

TEST_F(KavServerListTest, OffersAReleasedServerLastAndNotInTheSameMillisecond) {
  list.update({relay("192.0.2.1", "a")});
  selectAll();
  list.release(at("192.0.2.1"));
  EXPECT_THAT(selectAll(), IsEmpty());

  advance(1ms);
  list.update({relay("192.0.2.2", "b")});
  EXPECT_THAT(selectAll(), ElementsAre("b", "a"));
}

TEST_F(KavServerListTest, NeverOffersAHostName) {
  list.update({relay("relay.test", "a"), relay("relay.test:4001", "b")});
  EXPECT_THAT(selectAll(/*wantIpv4=*/true), IsEmpty());
  EXPECT_THAT(selectAll(/*wantIpv4=*/false), IsEmpty());
}

TEST_F(KavServerListTest, KnowsAnIpv4ServerByItsNat64FormToo) {
  list.update({relay("2001:db8::1", "six")});
  EXPECT_THAT(selectAll(/*wantIpv4=*/true), IsEmpty());
  EXPECT_THAT(selectAll(/*wantIpv4=*/false), ElementsAre("six"));

  list.update({relay("192.0.2.1", "four")});
  EXPECT_THAT(selectAll(/*wantIpv4=*/false), ElementsAre("four"));
  EXPECT_TRUE(selected == at("64:ff9b::192.0.2.1"));
  EXPECT_TRUE(list.isInUse(selected));
  EXPECT_FALSE(list.isInUse({}));

  const uint64_t now = tick_ms();
  EXPECT_FALSE(list.isTimedOut(selected, now + 1999, 2000, /*restamp=*/true));
  // The limit itself counts as timed out: 1999 ms is not enough, 2000 is. Only a positive answer
  // with restamp moves the stamp, or the check at 1999 would have spoiled this one.
  EXPECT_TRUE(list.isTimedOut(selected, now + 2000, 2000, /*restamp=*/false));
  EXPECT_TRUE(list.isTimedOut(selected, now + 2000, 2000, /*restamp=*/true));
  EXPECT_FALSE(list.isTimedOut(selected, now + 2000, 2000, /*restamp=*/true));

  list.reportFailure(selected);
  EXPECT_FALSE(list.isInUse(at("192.0.2.1")));
}

}  // namespace
}  // namespace sorvan::test
