/*
 * Checks how an answer to an echo is judged and how a ping request moves through time. The first
 * test passes made-up answers to the judging function and needs no network. The others call
 * advance() with times of their own choosing, so timeouts are exact and nothing waits. They run
 * only where the process has a network of its own, since two of them change a kernel setting.
 */
#include "commons/ping/ping_request.h"

#include <gtest/gtest.h>

#include "commons/util/format.h"
#include "commons/util/raw_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/network_namespace.h"

namespace sorvan::test {
namespace {

using Kind = echo_answer::Kind;

// No result becomes the empty text, so a table can expect "" for answers that are ignored.
std::string describe(const std::optional<ping_result>& result) {
  return result ? format("%s %s %u", result->host.c_str(), ping_status_name(result->status), result->round_trip_ms)
                : "";
}

TEST(PingAnswer, IsJudgedByTheRulesOfItsFamily) {
  // The low half of the tick wraps while the echo is out.
  const uint64_t sent = UINT32_MAX - 10;
  const std::string tick = to_bytes(sent);
  // IPv4 wants the reply from the pinged host with exactly the tick as data. IPv6 accepts another
  // sender, whose address it then reports, and extra data behind the tick; data too short for a
  // tick is an unknown error. Unreachable results name the pinged host and not the router that
  // answered.
  const struct {
    const char* host;
    Kind kind;
    const char* from;
    std::string data;
    const char* result;
  } cases[] = {
      {"10.0.0.9", Kind::reply, "10.0.0.9", tick, "10.0.0.9 ok 35"},
      {"10.0.0.9", Kind::reply, "10.0.0.8", tick, ""},
      {"10.0.0.9", Kind::reply, "10.0.0.9", tick + "x", ""},
      {"10.0.0.9", Kind::hostUnreachable, "10.0.0.1", "", "10.0.0.9 host unreachable 0"},
      {"10.0.0.9", Kind::otherError, "10.0.0.9", "", ""},
      {"fd00:0::9", Kind::reply, "fd00::8", tick + "x", "fd00::8 ok 35"},
      {"fd00::9", Kind::reply, "fd00::9", "x", "fd00::9 unknown error 0"},
      {"fd00::9", Kind::netUnreachable, "fd00::1", "", "fd00::9 net unreachable 0"},
      {"fd00::9", Kind::otherError, "fd00::1", "", "fd00::9 unknown error 0"},
  };
  const LogCapture log;
  for (const auto& each : cases) {
    const echo_answer answer{each.kind, ip::to_address(each.from, 0), each.data};
    EXPECT_EQ(describe(interpret_echo_answer(each.host, answer, sent + 35)), each.result);
  }
  // The IPv6 reply from another sender leaves no warning, so there is just this one.
  EXPECT_EQ(log.lines(LogLevel::warning), std::vector<std::string>{"mismatch ip: expected 10.0.0.9 actual 10.0.0.8"});
}

TEST(PingRequest, TimesOutAndCountsTheIntervalFromThere) {
  if (!runsInOwnNetwork()) return;
  // With echoes ignored by the kernel, the loopback stays silent and each request has to time out.
  setKernelParameter("net/ipv4/icmp_echo_ignore_all", "1");
  const LogCapture log;
  ping_request request("127.0.0.1", "", /*interval_ms=*/2000, /*echo_timeout_ms=*/500);

  // The echo goes out at 1000 and times out at 1500, not at 1499. The interval counts from the
  // timeout, so the next one is due at 1500 + 2000 = 3500.
  EXPECT_EQ(describe(request.advance(1000)), "");
  EXPECT_EQ(describe(request.advance(1499)), "");
  EXPECT_EQ(describe(request.advance(1500)), "127.0.0.1 timed out 0");
  EXPECT_EQ(request.deadline(), 3500);
  request.advance(3499);
  EXPECT_EQ(log.count("ping host 127.0.0.1"), 1);
  request.advance(3500);
  EXPECT_EQ(log.count("ping host 127.0.0.1"), 2);
}

TEST(PingRequest, ACancelledEchoHasNoOutcomeAndAResumedRequestStartsAfresh) {
  if (!runsInOwnNetwork()) return;
  setKernelParameter("net/ipv4/icmp_echo_ignore_all", "1");
  // An interval of 0 means a single echo, so the request is over once that has an outcome.
  ping_request request("127.0.0.1", "", /*interval_ms=*/0, /*echo_timeout_ms=*/500);
  request.advance(1000);
  request.cancel();
  // 1500 is when the cancelled echo would have timed out.
  EXPECT_EQ(describe(request.advance(1500)), "");
  EXPECT_TRUE(request.is_over());

  request.resume();
  // The new echo starts at 1600, so its timeout falls at 2100 and owes nothing to the first one.
  EXPECT_EQ(describe(request.advance(1600)), "");
  EXPECT_FALSE(request.is_over());
  EXPECT_EQ(describe(request.advance(2100)), "127.0.0.1 timed out 0");
  EXPECT_TRUE(request.is_over());
}

TEST(PingRequest, ANameOrTheZeroAddressIsNeverSent) {
  if (!runsInOwnNetwork()) return;
  for (const char* host : {"0.0.0.0", "::", "gateway", "gateway.test"}) {
    ping_request request(host, "", /*interval_ms=*/0, /*echo_timeout_ms=*/0);
    EXPECT_EQ(describe(request.advance(1000)), "");
    // Without a deadline no echo is pending, which shows that nothing was sent and names are not
    // looked up.
    EXPECT_EQ(request.deadline(), std::nullopt) << host;
  }
}

}  // namespace
}  // namespace sorvan::test
