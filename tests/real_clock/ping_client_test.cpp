/*
 * Pings hosts through a real client and real sockets, in a network namespace of the test's own
 * where links, addresses and kernel settings decide the outcome. Pinger owns the loop and the
 * client: a test queues hosts with ping(), and await() then runs the loop until enough results are
 * recorded or patience ends. Settings that need privileges must be made before these are dropped.
 */
#include "commons/ping/ping_client.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "commons/event/event_engine.h"
#include "commons/platform/icmp_echo.h"
#include "tests/support/network_namespace.h"
#include "tests/support/patience.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

// Collects each result as "host status", in order of arrival.
class Pinger {
 public:
  explicit Pinger(int echoTimeoutMs = kPatienceMs)
      : client(std::make_unique<ping_client>(
            loop_, [this](auto&&... result) { record(result...); }, echoTimeoutMs)) {}

  // Fewer only when they fail to come.
  std::vector<std::string> await(size_t count) {
    wanted_ = count;
    const auto giveUp = loop_.create_timer([this] { loop_.break_loop(); }, kPatienceMs);
    loop_.run();
    return std::exchange(results_, {});
  }

 private:
  void record(const std::string& host, ping_status status, uint32_t roundTripMs) {
    EXPECT_LT(roundTripMs, kPatienceMs);
    // Runs before the host is read below, so when this hook destroys the client, the arguments of
    // the callback must still be valid.
    if (onResult) onResult();
    if (results_.size() < wanted_) results_.push_back(host + ' ' + ping_status_name(status));
    if (results_.size() == wanted_) loop_.break_loop();
  }

  event_engine loop_;
  std::vector<std::string> results_;
  size_t wanted_ = 0;

 public:
  std::function<void()> onResult;
  // Declared last, so that it is destroyed before the loop and the hook that it uses.
  std::unique_ptr<ping_client> client;
};

// For this thread and those that it starts.
void dropPrivileges() {
  // The pid stays 0, which means the calling thread. Version 3 splits each capability set into two
  // 32 bit halves, hence an array, and its zeros clear the sets.
  __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  ASSERT_EQ(syscall(SYS_capset, &header, none), 0);
}

class PingSocketTest : public testing::TestWithParam<std::string> {
 protected:
  // A new namespace starts out with datagram sockets forbidden.
  static void leaveOnlyThisKindOfSocket() {
    if (GetParam() == "raw") return;
    // Admits group 0 to datagram echo sockets. This comes before the privileges go, since writing
    // the parameter needs them; without them a raw socket can no longer be opened.
    setKernelParameter("net/ipv4/ping_group_range", "0 0");
    dropPrivileges();
  }
};

INSTANTIATE_TEST_SUITE_P(, PingSocketTest, testing::Values("datagram", "raw"), [](auto& kind) { return kind.param; });

TEST_P(PingSocketTest, LoopbackAnswersInBothFamilies) {
  if (!runsInOwnNetwork()) return;
  leaveOnlyThisKindOfSocket();
  const std::string source = "::1";
  Pinger pinger;
  EXPECT_EQ(pinger.client->ping("127.0.0.1", 0), 0);
  EXPECT_EQ(pinger.client->ping("::1", 0, &source), 0);
  EXPECT_THAT(pinger.await(2), UnorderedElementsAre("127.0.0.1 ok", "::1 ok"));
}

TEST_P(PingSocketTest, EachHostGetsItsOwnOutcome) {
  if (!runsInOwnNetwork()) return;
  addLink("lan");
  ip("address add 10.0.0.2/24 dev lan");
  // nodad makes the address usable at once, without the wait for duplicate address detection.
  ip("address add fd00::2/64 dev lan nodad");
  // The addresses ending in 9 are on the link but nobody owns them, so they fail only after
  // several unanswered neighbour probes. Those are a second apart by default; 20 ms brings the
  // failure sooner. The two hosts in 10.1 and fd01 have no route and fail without a probe.
  setKernelParameter("net/ipv4/neigh/lan/retrans_time_ms", "20");
  setKernelParameter("net/ipv6/neigh/lan/retrans_time_ms", "20");
  leaveOnlyThisKindOfSocket();

  Pinger pinger;
  for (const char* host : {"10.0.0.9", "fd00::9", "10.1.0.9", "fd01::9", "10.0.0.2"}) pinger.client->ping(host, 0);
  EXPECT_THAT(pinger.await(5),
              UnorderedElementsAre("10.0.0.9 host unreachable", "fd00::9 host unreachable", "10.1.0.9 net unreachable",
                                   "fd01::9 net unreachable", "10.0.0.2 ok"));
}

TEST(PingClientTest, RepeatsAtItsFirstIntervalAndForgetsACancelledHost) {
  if (!runsInOwnNetwork()) return;
  setKernelParameter("net/ipv4/icmp_echo_ignore_all", "1");
  Pinger pinger(/*echoTimeoutMs=*/300);
  pinger.client->ping("127.0.0.2", 1);
  pinger.client->cancel_all();
  pinger.client->ping("127.0.0.3", 1);
  pinger.client->ping("127.0.0.1", 1);
  // An interval of 0 does not end the repetition that the call before it began: the host still
  // times out twice. Nothing answers here, as the kernel ignores echo requests.
  pinger.client->ping("127.0.0.1", 0);
  pinger.client->cancel("127.0.0.3");
  EXPECT_THAT(pinger.await(2), ElementsAre("127.0.0.1 timed out", "127.0.0.1 timed out"));
}

TEST(PingClientTest, MayBeDestroyedByItsOwnResult) {
  if (!runsInOwnNetwork()) return;
  Pinger pinger;
  pinger.onResult = [&] { pinger.client.reset(); };
  pinger.client->ping("127.0.0.1", 1);
  EXPECT_THAT(pinger.await(1), ElementsAre("127.0.0.1 ok"));
}

TEST(PingClientTest, WithoutTheRightToEchoItStillTakesAnyHostButAnEmptyOne) {
  if (!runsInOwnNetwork()) return;
  dropPrivileges();
  // Neither kind of socket can be opened now: the new namespace forbids datagram ones and the raw
  // ones need the dropped privilege. ping() reports success all the same, and -1 is left for an
  // empty host.
  ASSERT_FALSE(icmp_echo::is_available());
  Pinger pinger;
  EXPECT_EQ(pinger.client->ping("127.0.0.1", 1), 0);
  EXPECT_EQ(pinger.client->cancel("127.0.0.1"), 0);
  EXPECT_EQ(pinger.client->ping("", 1), -1);
  EXPECT_EQ(pinger.client->cancel(""), -1);
}

}  // namespace
}  // namespace sorvan::test
