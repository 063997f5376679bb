// The monitor against the real kernel.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include <gmock/gmock.h>

#include "commons/monitor/local_addresses.h"
#include "commons/monitor/network_monitor.h"
#include "commons/monitor/network_query.h"
#include "commons/platform/socket_error.h"
#include "tests/support/log_capture.h"
#include "tests/support/manual_time.h"
#include "tests/support/network_namespace.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using Change = std::tuple<bool, int, int>;

// A monitor whose reports are applied on the test's thread, as an engine's are on its worker.
class Watcher : public sigslot::has_slots {
 public:
  Watcher() {
    monitor_.connect(this, [this](bool flipped, int from, int to) { changes_.emplace_back(flipped, from, to); });
  }

  const network_info_t& network() const { return monitor_.networkInfo(); }

  std::vector<Change> awaitChanges() {
    EXPECT_TRUE(runUntil([this] {
      for (const network_info_t& info : takeReports()) monitor_.updateNetworkInfo(info);
      return !changes_.empty();
    }));
    return std::exchange(changes_, {});
  }

 private:
  std::vector<network_info_t> takeReports() {
    const std::lock_guard lock(mutex_);
    return std::exchange(reports_, {});
  }

  std::mutex mutex_;
  std::vector<network_info_t> reports_;
  std::vector<Change> changes_;
  NetworkMonitor monitor_{[this](const network_info_t& info) {
    const std::lock_guard lock(mutex_);
    reports_.push_back(info);
  }};
};

void addLan(const std::string& name, const std::string& subnet, int metric = 0) {
  addLink(name);
  ip("address add " + subnet + ".2/24 dev " + name);
  ip("route add default via " + subnet + ".1 metric " + std::to_string(metric));
}

// Returns the limit as it was.
rlim_t limitDescriptors(rlim_t count) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  std::swap(limit.rlim_cur, count);
  setrlimit(RLIMIT_NOFILE, &limit);
  return count;
}

TEST(KernelNetwork, AnAddressAndADefaultRouteComeAndGo) {
  if (!runsInOwnNetwork()) return;
  Watcher watcher;
  EXPECT_EQ(watcher.network().type, kNetworkUnknown);

  addLan("lan", "10.0.0");
  EXPECT_THAT(watcher.awaitChanges(), ElementsAre(Change{false, kNetworkUnknown, kNetworkLan}));
  EXPECT_EQ(watcher.network().ipv4, "10.0.0.2");
  EXPECT_EQ(watcher.network().ipv4_gateway, "10.0.0.1");

  ip("route del default");
  EXPECT_THAT(watcher.awaitChanges(), ElementsAre(Change{false, kNetworkLan, kNetworkUnknown}));
  ip("route add default via 10.0.0.1");
  EXPECT_THAT(watcher.awaitChanges(), ElementsAre(Change{false, kNetworkUnknown, kNetworkLan}));
  ip("address del 10.0.0.2/24 dev lan");
  EXPECT_THAT(watcher.awaitChanges(), ElementsAre(Change{false, kNetworkLan, kNetworkUnknown}));
}

TEST(KernelNetwork, ADualStackLanBecomesIpv6OnlyAndThenLosesItsCable) {
  if (!runsInOwnNetwork()) return;
  addLan("lan", "10.0.0");
  ip("address add 2001:db8::2/64 dev lan nodad");
  ip("route add default via 2001:db8::1");
  Watcher watcher;
  EXPECT_EQ(watcher.network().local_address(), "10.0.0.2");

  ip("route del default via 10.0.0.1");
  EXPECT_THAT(watcher.awaitChanges(), ElementsAre(Change{true, kNetworkLan, kNetworkLan}));
  EXPECT_EQ(watcher.network().local_address(), "2001:db8::2");
  EXPECT_EQ(watcher.network().ipv6_gateway, "2001:db8::1");

  ip("link set dev lan-peer down");
  EXPECT_THAT(watcher.awaitChanges(), ElementsAre(Change{true, kNetworkLan, kNetworkUnknown}));
}

TEST(KernelNetwork, AnIpv6OnlyLanComesAndGoes) {
  if (!runsInOwnNetwork()) return;
  // Without a link-local address, the link has none at all once its global one is gone.
  setKernelParameter("net/ipv6/conf/default/addr_gen_mode", "1");
  addLink("lan");
  Watcher watcher;

  ip("address add 2001:db8::2/64 dev lan nodad");
  ip("route add default via 2001:db8::1");
  EXPECT_THAT(watcher.awaitChanges(), ElementsAre(Change{true, kNetworkUnknown, kNetworkLan}));
  EXPECT_EQ(watcher.network().local_address(), "2001:db8::2");

  ip("route del default via 2001:db8::1");
  EXPECT_THAT(watcher.awaitChanges(), ElementsAre(Change{true, kNetworkLan, kNetworkUnknown}));
  ip("route add default via 2001:db8::1");
  EXPECT_THAT(watcher.awaitChanges(), ElementsAre(Change{true, kNetworkUnknown, kNetworkLan}));
  ip("address del 2001:db8::2/64 dev lan");
  EXPECT_THAT(watcher.awaitChanges(), ElementsAre(Change{true, kNetworkLan, kNetworkUnknown}));
  EXPECT_EQ(watcher.network().ipv6, "");
}

TEST(KernelNetwork, TheBestDefaultRouteChoosesTheAdapter) {
  if (!runsInOwnNetwork()) return;
  addLan("slow", "10.0.1", 600);
  addLan("fast", "203.0.113", 100);
  addLink("island");
  ip("address add 10.0.3.2/24 dev island");
  ip("route add 10.9.0.0/16 via 10.0.3.1");
  ip("route add default via 10.0.3.1 table 7");
  EXPECT_EQ(get_network_info().ipv4, "203.0.113.2");
  EXPECT_THAT(network::get_local_addresses(), ElementsAre("10.0.1.2"));

  ip("route add default metric 1 nexthop via 10.0.3.1 nexthop via 10.0.3.9");
  EXPECT_EQ(get_network_info().ipv4_gateway, "10.0.3.9");
}

TEST(KernelNetwork, TheFirstLookBorrowsAMissingIpv4AddressFromAnotherAdapter) {
  if (!runsInOwnNetwork()) return;
  addLan("old", "10.0.0", 600);
  addLink("new");
  ip("address add 2001:db8::2/64 dev new nodad");
  ip("route add default via 2001:db8::1 metric 100");

  EXPECT_EQ(get_network_info().ipv4, "");
  EXPECT_EQ(NetworkMonitor({}).networkInfo().ipv4, "10.0.0.2");
}

TEST(KernelNetwork, PollingRecoversFromALookThatFoundNoFreeDescriptor) {
  if (!runsInOwnNetwork()) return;
  // No link-local address then settles late and announces itself.
  setKernelParameter("net/ipv6/conf/default/disable_ipv6", "1");
  const LogCapture captured;
  Watcher watcher;
  addLan("lan", "10.0.0");
  watcher.awaitChanges();
  // UBSan needs a pipe to vouch for a dynamic type that it has not met, so it meets those of the failure now.
  log(LogLevel::warning, "%s", socket_error_string(EMFILE).c_str());

  const rlim_t plenty = limitDescriptors(STDERR_FILENO + 1);
  const auto whileExhausted = watcher.awaitChanges();
  limitDescriptors(plenty);

  EXPECT_THAT(whileExhausted, ElementsAre(Change{false, kNetworkLan, kNetworkUnknown}));
  EXPECT_GE(captured.count(LogLevel::warning, "Failed to get network adapter addresses, err=24"), 1);
  EXPECT_THAT(watcher.awaitChanges(), ElementsAre(Change{false, kNetworkUnknown, kNetworkLan}));
}

TEST(KernelNetwork, StoppingDoesNotWaitForTheNextPoll) {
  if (!runsInOwnNetwork()) return;
  setKernelParameter("net/ipv6/conf/default/disable_ipv6", "1");
  auto watcher = std::make_unique<Watcher>();
  addLan("lan", "10.0.0");
  watcher->awaitChanges();

  const auto start = std::chrono::steady_clock::now();
  watcher.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
}

}  // namespace
}  // namespace sorvan::test
