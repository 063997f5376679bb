/*
 * Reads tactics tables from JSON, then lets a TacticChooser pick from such tables and checks what
 * the media library and the report callback are told. The chooser sees later changes to the
 * fixture's config and conditions, so a test alters them between calls to apply(). The library is
 * told only when the choice differs from the current tactic, so an expected string depends on the
 * calls before it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commons/util/format.h"
#include "media/quality/observer/tactic_chooser.h"
#include "sorvan/json_wrapper.h"
#include "tests/support/log_capture.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {
namespace {

using namespace rtc::netob;
using testing::ElementsAre;
using testing::EndsWith;

TacticsConfig read(const std::string& json) { return readTacticsConfig(JsonWrapper(json.c_str())); }

std::vector<size_t> tableSizes(const TacticsConfig& config) {
  return {config.audioRules.size(), config.videoRules.size(), config.poorDeviceRules.size()};
}

TEST(TacticsConfigTest, ReplacesTablesUpToTheFirstThatIsMissing) {
  // The tables are read in the order dravel, dravelVideo, dravelPoorDev, up to the first that is
  // missing or not an array; those after it keep their defaults even if given. An empty array does
  // empty its table, and an element of whatever type makes a rule.
  const std::pair<const char*, std::vector<size_t>> cases[] = {
      {"", {15, 13, 4}},
      {"[[], 7]", {15, 13, 4}},
      {R"("dravel")", {15, 13, 4}},
      {R"({"dravel": {}, "dravelVideo": []})", {15, 13, 4}},
      {R"({"dravel": [], "dravelPoorDev": []})", {0, 13, 4}},
      {R"({"dravel": [{}], "dravelVideo": [{}, {}]})", {1, 2, 4}},
      {R"({"dravel": [null, 1, "x", [2]], "dravelVideo": [], "dravelPoorDev": [{}]})", {4, 0, 1}},
  };
  for (const auto& [json, sizes] : cases) EXPECT_EQ(tableSizes(read(json)), sizes) << json;

  const LogCapture log;
  read(R"({"dravel": [], "dravelVideo": []})");
  EXPECT_EQ(log.count(LogLevel::info, "[tactics] parse config for dravelBad error for tactics size:4"), 1);
}

TEST(TacticsConfigTest, MakesSenseOfValuesOfAnyType) {
  // The odd key spellings are part of the format and must match what the reader looks up.
  const TacticsConfig config = read(R"({"version": 7, "allowDualLink": 0, "goodDaulLink": true, "badDUalLink": "50",
      "dravel": [{"codec": 5, "verdon": "key", "frame_count": 1e300, "min_jitter": [], "ext": "mine"}]})");

  // A version or flag of the wrong type keeps its default, so the 0 does not forbid a second link.
  // Numbers take true as 1 and text as 0, and 1e300 stops at INT32_MAX.
  EXPECT_EQ(config.version, "20150101-0000");
  EXPECT_TRUE(config.dualLink.allowed);
  EXPECT_EQ(config.dualLink.goodLoss, 1);
  EXPECT_EQ(config.dualLink.badLoss, 0);
  const TacticRule& rule = config.audioRules.at(0);
  EXPECT_THAT((std::vector{rule.verdon, rule.version, rule.codec, rule.ext}), ElementsAre("key", "", "", ""));
  EXPECT_THAT((std::vector{rule.frame_count, rule.min_jitter, rule.silence_duration}), ElementsAre(INT32_MAX, 0, 0));
}

TEST(TacticsConfigTest, CutsAnEndlessTable) {
  std::string json = R"({"dravel": [0)";
  for (size_t i = 0; i < 10 * TacticsConfig::kMaxRules; ++i) json += ",0";
  // A cut table still counts as read, so the empty dravelVideo after it takes effect.
  EXPECT_THAT(tableSizes(read(json + R"(], "dravelVideo": []})")), ElementsAre(TacticsConfig::kMaxRules, 0, 4));
}

class TacticChooserTest : public testing::Test {
 protected:
  // What the media library was told, as "codec frames/interleave delay"; empty for nothing.
  std::string apply(uint32_t loss, int32_t local = kNetworkLan, int32_t peer = kNetworkLan) {
    // Cleared first, so that an empty result means the library was not called.
    told.clear();
    chooser.applyTactic(loss, {.verdon = "our-key",
                               .version = "1.5.2",
                               .local_net_type = ruleNetworkName(local),
                               .peer_net_type = ruleNetworkName(peer)});
    return told;
  }

  int setAudioOptions(const AudioOptions& options) {
    told = format("%s %d/%d %d", options.codec, options.framesPerPacket, options.interleavesPerPacket,
                  options.minPlayoutDelayMs);
    return libraryResult;
  }

  TacticsConfig config;
  CallConditions conditions;
  size_t peers = 1;
  int libraryResult = 0;
  std::string told;
  std::string reported;
  // Comes last because it is built on the members above and calls back into them.
  TacticChooser chooser{config,
                        conditions,
                        {.peerCount = [this] { return peers; },
                         .setAudioOptions = [this](const AudioOptions& options) { return setAudioOptions(options); },
                         .report = [this](const std::string& text) { reported = text; }}};
};

TEST_F(TacticChooserTest, ChoosesByLossAndBothNetworks) {
  EXPECT_EQ(apply(0), "RUKO 4/2 100");
  // A loss of 15 still falls under the tactic chosen for 0, so nothing is told; 16 is the first to
  // need another.
  EXPECT_EQ(apply(15), "");
  EXPECT_EQ(apply(16), "RUKO 6/3 100");
  EXPECT_EQ(apply(30), "");
  EXPECT_EQ(apply(UINT32_MAX), "RUKO 8/5 100");
  EXPECT_EQ(apply(31, kNetwork4G, kNetworkWifi), "ZEMA 8/6 100");
  EXPECT_EQ(apply(1, kNetworkWifi, kNetwork3G), "RUKO 4/1 100");
  EXPECT_EQ(apply(15, kNetwork2G, kNetwork2G), "ZEMA 4/0 800");
  EXPECT_EQ(apply(15, kNetworkLan, kNetwork2G), "ZEMA 4/0 1200");
}

TEST_F(TacticChooserTest, TheWeightiestConditionPicksTheTable) {
  peers = 6;
  EXPECT_EQ(apply(0), "");

  // From here conditions are added and none is taken back, so each new one has to outweigh all
  // those before it, the six peers included.
  conditions.videoStatsSeen = true;
  EXPECT_EQ(apply(0), "RUKO 4/2 300");
  EXPECT_THAT(reported, EndsWith("ext:recvVideoMode success:0"));
  conditions.sendingVideo = true;
  EXPECT_EQ(apply(20, kNetwork2G), "ZEMA 6/2 800");
  EXPECT_THAT(reported, EndsWith("ext:sendVideoMode success:0"));
  conditions.peerPoorDevice = true;
  EXPECT_EQ(apply(51), "ZEMA 8/0 400");
  EXPECT_THAT(reported, EndsWith("ext:poorDevicePeer success:0"));
  conditions.localPoorDevice = true;
  EXPECT_EQ(apply(50), "ZEMA 8/2 400");
  EXPECT_THAT(reported, EndsWith("ext:poorDeviceLocal success:0"));
  conditions.webPeer = true;
  EXPECT_EQ(apply(50), "OPUS 1/0 100");

  conditions = {};
  peers = 5;
  EXPECT_EQ(apply(0), "RUKO 4/2 100");
}

TEST_F(TacticChooserTest, PrefersTheRuleOfThisVersionThenOfThisVendor) {
  // A loss of 10 fits version's, 20 is too much for it and goes to vendor's, and 30 goes to
  // anybody's. At 31 none applies and the current tactic stays. The second rule names a version
  // but no verdon and is passed over, although its limit of 99 would allow 31.
  config.audioRules = {
      {.codec = "anybody's", .lost_3rd_max = 30},
      {.version = "1.5.2", .codec = "never", .lost_3rd_max = 99},
      {.verdon = "a-key/our-key", .codec = "vendor's", .lost_3rd_max = 20},
      {.verdon = "our-key", .version = "1.5.1/1.5.2", .codec = "version's", .lost_3rd_max = 10},
  };
  EXPECT_EQ(apply(10), "version's 1/0 100");
  EXPECT_EQ(apply(20), "vendor's 1/0 100");
  EXPECT_EQ(apply(30), "anybody's 1/0 100");
  EXPECT_EQ(apply(31), "");
  EXPECT_EQ(chooser.current().codec, "anybody's");
}

TEST_F(TacticChooserTest, HoldsATacticFromItsLastChoiceUnlessThePeerIsWorseOff) {
  apply(0);
  advance(20s);
  // Choosing the same tactic again tells the library nothing but starts the 30 s anew; counted
  // from the first choice they would end 10 s from here.
  apply(0);
  advance(29999ms);
  // WiFi counts as no worse than the LAN of the choice, while a loss of 15 or a 4G peer ends the
  // hold early.
  EXPECT_TRUE(chooser.isHeld(kNetworkWifi, 14));
  EXPECT_FALSE(chooser.isHeld(kNetworkWifi, 15));
  EXPECT_FALSE(chooser.isHeld(kNetwork4G, 0));
  advance(1ms);
  EXPECT_FALSE(chooser.isHeld(kNetworkWifi, 0));
}

TEST_F(TacticChooserTest, ReportsARefusalAndDoesNotInsist) {
  libraryResult = -7;
  apply(101);
  EXPECT_EQ(reported,
            "version:20150101-0000 localType:WIFI/LAN/NULL peerTyep:WIFI/LAN/NULL lostrate:101 "
            "framecount/interleave:8/5 codec:RUKO duration:60 jitter:0 ext:audioMode success:-7");
  // The refused tactic still counts as the current one, so it is not offered again.
  EXPECT_EQ(apply(101), "");
}

}  // namespace
}  // namespace sorvan::test
