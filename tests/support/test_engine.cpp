#include "tests/support/test_engine.h"

#include <future>
#include <utility>

#include <gtest/gtest.h>

#include "commons/monitor/network_monitor.h"
#include "tests/support/patience.h"

namespace sorvan::test {

Settings silentSettings() {
  return {.directoryAddresses = {"127.0.0.201", "127.0.0.202"},
          .iceAddresses = {"127.0.0.203"},
          .reportAddresses = {"127.0.0.204"},
          .reportWebHost = "localhost",
          .policy = {.address = "127.0.0.205", .port = 1},
          .policyScramble = defaultSettings().policyScramble,
          .recording = {.address = "127.0.0.206", .port = 1}};
}

network_info_t lanNetwork() { return {.ipv4 = "127.0.0.1", .ipv4_gateway = "127.0.0.254", .type = kNetworkLan}; }

network_info_t wifiNetwork() {
  return {.ipv4 = "127.0.0.2",
          .ipv4_gateway = "127.0.0.253",
          .type = kNetworkWifi,
          .subtype = kWifiBand5000MHz,
          .level = 4,
          .rssi = -60,
          .asu = 80,
          .ssid = "home",
          .bssid = "0a:1b:2c:3d:4e:5f"};
}

TestEngine::TestEngine(TestEngineOptions options)
    : folder_(options.folder != nullptr ? *options.folder : ownFolder_.emplace()),
      context_({.vendorKey = std::move(options.vendorKey),
                .eventHandler = &events_,
                .isExHandler = true,
                .settings = std::move(options.settings)}) {
  context_.getNetworkMonitor().updateNetworkInfo(options.network);
  settleAfter(commands().startService({.configDir = folder_.path(), .dataDir = folder_.path()}));
}

TestEngine::~TestEngine() {
  settleAfter(commands().stopService());
  context_.notification().stop(/*wait=*/true);
}

void TestEngine::join(const std::string& channel, uint32_t uid, const std::string& channelKey) {
  settleAfter(commands().joinChannel(channelKey.c_str(), channel.c_str(), nullptr, uid));
}

void TestEngine::leave() { settleAfter(commands().leaveChannel()); }

void TestEngine::startEchoTest() { settleAfter(commands().startEchoTest()); }

void TestEngine::stopEchoTest() { settleAfter(commands().stopEchoTest()); }

void TestEngine::sendVendorMessage(const std::string& data) {
  settleAfter(channel_.vendorMessages().sendVendorMessage(data.data(), data.size()));
}

void TestEngine::setNetwork(const network_info_t& network) { settleAfter(commands().setNetworkInfo(network)); }

void TestEngine::send(const packet& command) { settleAfter(commands().send(command)); }

void TestEngine::set(const std::string& parameters) {
  // The engine would ignore a slip of the pen without a word.
  EXPECT_TRUE(JsonWrapper(parameters.c_str()).isObject()) << parameters;
  settleAfter(commands().setParameters(parameters.c_str()));
}

std::string TestEngine::get(const std::string& key) {
  JsonWrapper request;
  request.setArray();
  request.addStringItem(key.c_str());

  // The caller waits, so it cannot be the thread that runs the loop.
  JsonWrapper answer;
  auto result = std::async(std::launch::async,
                           [&] { return commands().getParameters(request.toString().c_str(), answer, kPatienceMs); });
  EXPECT_TRUE(runUntil([&] { return result.wait_for(0s) == std::future_status::ready; }));
  settleAfter(result.get());
  return answer.firstChild().toString();
}

void TestEngine::settleAfter(int queued) {
  EXPECT_EQ(queued, kOk);
  settle();
}

}  // namespace sorvan::test
