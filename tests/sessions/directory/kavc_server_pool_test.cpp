/*
 * Checks the order and the timing in which the pool hands out servers. select() marks a server as
 * asked, and reportSuccess(), reportFailure() or collectTimedOut() settles that request and
 * decides when and in which place the server comes up again. The clock is moved by hand, so pauses
 * are exact.
 */
#include "sessions/directory/kavc_server_pool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/manual_time.h"

namespace sorvan::test {
namespace {

using std::chrono::milliseconds;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr bool kIpv4 = true;
constexpr bool kIpv6 = false;

// Everything that can be selected now, as "address port".
std::vector<std::string> selectAll(KavcServerPool& pool, bool wantIpv4) {
  std::vector<std::string> texts;
  // Ends because a selected server is not offered again before its request is settled or the pool
  // is reset.
  for (ip::sockaddr_t server; pool.select(server, wantIpv4);) {
    texts.push_back(ip::address_to_string(server) + ' ' + std::to_string(server.port()));
  }
  return texts;
}

ip::sockaddr_t at(const std::string& host) { return ip::to_address(host, 1); }

TEST(KavcServerPool, TriesTheLastAddressAndTheLastPortFirst) {
  KavcServerPool pool({"2001:db8::1", "192.0.2.1", "192.0.2.2"});
  EXPECT_THAT(selectAll(pool, kIpv4), ElementsAre("192.0.2.2 25000", "192.0.2.1 25000", "192.0.2.2 1080",
                                                  "192.0.2.1 1080", "192.0.2.2 8000", "192.0.2.1 8000"));
  const auto ipv6 = selectAll(pool, kIpv6);
  // Three addresses at three ports. The IPv4 servers appear under 64:ff9b:: and are free although
  // their IPv4 forms have just been selected.
  ASSERT_EQ(ipv6.size(), 9);
  EXPECT_THAT(std::vector(ipv6.begin(), ipv6.begin() + 3),
              ElementsAre("64:ff9b::c000:202 25000", "64:ff9b::c000:201 25000", "2001:db8::1 25000"));

  pool.reset();
  advance(1ms);
  EXPECT_EQ(selectAll(pool, kIpv6), ipv6);
}

TEST(KavcServerPool, AddsAServerOnceAndNeverSelectsWhatIsNoAddress) {
  KavcServerPool pool({});
  pool.update({{"192.0.2.1", 1}, {"2001:db8::1", 1}, {"0.0.0.0", 1}, {"relay", 1}, {"relay.test", 1}, {"::x", 1}});
  // Adds just port 2: the rest repeats known servers, one of them in another spelling.
  pool.update({{"192.0.2.1", 2}, {"192.0.2.1", 2}, {"192.0.2.1", 1}, {"2001:DB8:0::1", 1}});
  EXPECT_THAT(selectAll(pool, kIpv4), ElementsAre("192.0.2.1 2", "192.0.2.1 1"));
  EXPECT_THAT(selectAll(pool, kIpv6), ElementsAre("64:ff9b::c000:201 2", "2001:db8::1 1", "64:ff9b::c000:201 1"));
}

TEST(KavcServerPool, BacksOffEverLongerFromAServerThatNeverSucceeded) {
  KavcServerPool pool({});
  pool.update({{"192.0.2.1", 1}});
  ip::sockaddr_t server;
  const auto expectBackoff = [&](milliseconds backoff) {
    pool.reportFailure(server, 3);
    advance(backoff);
    EXPECT_FALSE(pool.select(server, kIpv4)) << backoff.count();
    // At exactly the end of the pause the server is still held back.
    advance(1ms);
    EXPECT_TRUE(pool.select(server, kIpv4)) << backoff.count();
  };

  ASSERT_TRUE(pool.select(server, kIpv4));
  // The pause doubles from 4 seconds up to a limit of 30. After a success it stays at 4.
  for (const auto backoff : {4s, 8s, 16s, 30s, 30s}) expectBackoff(backoff);

  pool.reportSuccess(server);
  ASSERT_TRUE(pool.select(server, kIpv4));
  for (const auto backoff : {4s, 4s}) expectBackoff(backoff);
}

TEST(KavcServerPool, PutsWhoAnsweredFirstAndWhoWasSilentLast) {
  KavcServerPool pool({});
  pool.update({{"192.0.2.4", 1}, {"192.0.2.3", 1}, {"192.0.2.2", 1}, {"192.0.2.1", 1}});
  ip::sockaddr_t server;
  // Three of four servers are asked, at 0, 1 and 2 ms, which leaves the clock at 3.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(pool.select(server, kIpv4));
    advance(1ms);
  }

  std::vector<ip::sockaddr_t> silent;
  // 1999 ms after the first request; the next step reaches 2000, which is enough for .1 but not
  // for .3, asked second to last.
  advance(1996ms);
  EXPECT_EQ(pool.collectTimedOut(2000, &silent), 0);
  advance(1ms);
  EXPECT_EQ(pool.collectTimedOut(2000, &silent), 1);
  EXPECT_THAT(silent, ElementsAre(at("192.0.2.1")));

  pool.reportSuccess(at("192.0.2.2"));
  pool.reportFailure(at("192.0.2.3"), 0);
  // Too late to count.
  pool.reportFailure(at("192.0.2.1"), 3);
  pool.reportSuccess(at("192.0.2.1"));
  // The server that answered leads, the one not yet asked follows, and the two that failed come
  // last. With 0 seconds, .3 is free at once.
  EXPECT_THAT(selectAll(pool, kIpv4), ElementsAre("192.0.2.2 1", "192.0.2.4 1", "192.0.2.1 1", "192.0.2.3 1"));

  pool.clear();
  EXPECT_EQ(pool.selectedCount(), 0);
  EXPECT_THAT(selectAll(pool, kIpv6), IsEmpty());
}

}  // namespace
}  // namespace sorvan::test
