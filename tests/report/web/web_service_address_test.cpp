#include "report/web/web_service_address.h"

#include <gmock/gmock.h>

#include "report/cache/cache_manager.h"
#include "standins/services/local_service.h"
#include "tests/support/test_engine.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::UnorderedElementsAre;

std::vector<std::string> hostHeaders(const standin::WebServer& server) {
  std::vector<std::string> headers;
  for (const auto& request : server.requests()) headers.push_back(request.hostHeader);
  return headers;
}

TEST(WebServiceAddressTest, AHostNameLeadsToItsAddressAtThePortOfTheSettings) {
  TestLoop loop;
  standin::LocalService services(loop);
  services.policy().publish("deviceType/index.tpf", R"({"": "any.tpf"})");
  const std::string policyAddress = services.policy().host();
  const std::string recordingAddress = services.recording().host();

  // The names are in the cache, so that no name server is asked.
  const TempFolder folder;
  {
    TestEngine earlier({.folder = &folder});
    rtc::cache::CacheDocument& cache = earlier.context().cacheManager().document();
    cache.__isset.dnsList2 = true;
    cache.dnsList2[wifiNetwork().bssid]["policy.test"].ipList = {policyAddress, services.block().address(100)};
    cache.dnsList2[wifiNetwork().bssid]["recording.test"].ipList = {recordingAddress};
  }
  Settings settings = services.settings();
  settings.policy.host = "policy.test";
  settings.recording.host = "recording.test";
  settings.policy.address = settings.recording.address = services.block().address(100);

  TestEngine engine({.settings = settings, .folder = &folder, .network = wifiNetwork()});
  engine.join("lobby", 7);
  engine.set(R"({"rtc.api.start_recording_service": "key"})");

  // The second step of each names the address.
  EXPECT_THAT(hostHeaders(services.policy()),
              UnorderedElementsAre("policy.test", "policy.test", "policy.test", "policy.test", policyAddress));
  EXPECT_THAT(hostHeaders(services.recording()), ElementsAre("recording.test", recordingAddress));
}

}  // namespace
}  // namespace sorvan::test
