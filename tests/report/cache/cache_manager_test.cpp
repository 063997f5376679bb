/*
 * Tests the cache that an engine keeps in its data folder, both the file itself and the host
 * addresses remembered in it per network. start() replaces the engine by a new one on the same
 * folder, so that what the old one left behind can be examined. Lookups go through resolveHost(),
 * which either answers at once from the cache or returns a handle for a lookup that settle()
 * completes. The network set by moveTo() decides under which key an answer is filed and found.
 */
#include "report/cache/cache_manager.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <optional>

#include <gmock/gmock.h>

#include "commons/monitor/network_monitor.h"
#include "engine/context/engine_context.h"
#include "engine/packets/commands.h"
#include "tests/support/hex.h"
#include "tests/support/log_capture.h"
#include "tests/support/manual_time.h"
#include "tests/support/network_namespace.h"
#include "tests/support/temp_folder.h"

namespace sorvan::test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Key;
using Addresses = std::vector<std::string>;

constexpr char kFile[] = "sorvansdk.dat";
// The whole file for a document in which only lastSid is set, to "abc".
const std::string kLastSidAbc = fromHex("28 03 61 62 63 00");

// No name server is asked for either: the first is its own answer, and the second too long for a question.
const std::string kHost = "127.0.0.9";
const std::string kHopelessHost = std::string(300, 'x');

class CacheManagerTest : public testing::Test {
 protected:
  // A new engine on the same folder. True when it found a cache there.
  bool start() {
    // The old engine has to be gone before the new one opens the folder, since it writes its
    // document on the way out.
    stop();
    engine.emplace(EngineContextParams{});
    loop.emplace(engine->eventEngine());
    moveToWifi("home");
    CmdStartService command;
    command.dataDir = folder.path();
    return engine->setDataDirectory(command);
  }

  void stop() {
    // The loop was made from the engine's own event engine, so it goes first.
    loop.reset();
    engine.reset();
  }

  rtc::cache::CacheDocument& document() { return engine->cacheManager().document(); }
  void moveTo(const network_info_t& network) { engine->getNetworkMonitor().updateNetworkInfo(network); }
  void moveToWifi(const std::string& bssid) { moveTo({.type = kNetworkWifi, .bssid = bssid}); }

  // Entries are filed by network key and then by host. An expiry of 0 never passes, while 1 has
  // long passed.
  void remember(const std::string& key, const std::string& host, const Addresses& addresses, int64_t expiry) {
    document().dnsList2[key][host].__set_ipList(addresses);
    document().dnsList2[key][host].__set_expired(expiry);
  }

  std::unique_ptr<dns_request_handle> resolve(const std::string& host = kHost) {
    // Cleared so that an earlier answer cannot pass for a new one. A failed lookup also sets it,
    // to an empty list, so a set answer means only that the callback ran.
    answer.reset();
    const auto done = [this](int result, const Addresses& addresses) {
      error = result;
      answer = addresses;
    };
    return engine->resolveHost(this, host, done, /*useCache=*/true);
  }

  // Both halves are needed: a null handle alone also comes back when the network has no key, and
  // then the callback is not called.
  bool isAnsweredFromCache() { return resolve() == nullptr && answer.has_value(); }

  void lookUp(const std::string& host = kHost) {
    const auto lookup = resolve(host);
    ASSERT_NE(lookup, nullptr);
    settle();
    ASSERT_TRUE(answer);
  }

  auto filesInFolder() const { return std::distance(fs::directory_iterator(folder.path()), {}); }

  // Declared before the engine and so destroyed after it, which leaves the engine a folder to save
  // into.
  TempFolder folder;
  LogCapture logs;
  std::optional<EngineContext> engine;
  std::optional<DrivenLoop> loop;
  std::optional<Addresses> answer;
  int error = 0;
};

TEST_F(CacheManagerTest, TheFirstRunStartsEmptyAndLeavesAPrivateFileForTheNext) {
  EXPECT_FALSE(start());
  // Error 2 is ENOENT: a missing file is logged as an error, but the engine goes on with an empty
  // document.
  EXPECT_EQ(logs.count(LogLevel::error, "CacheManager: load cache from storage error, err=2 "), 1);
  document().__set_lastSid("abc");

  EXPECT_TRUE(start());
  EXPECT_EQ(document().lastSid, "abc");
  EXPECT_EQ(folder.read(kFile), kLastSidAbc);
  EXPECT_EQ(fs::status(folder.path(kFile)).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // A single file also shows that saving leaves no temporary one behind.
  EXPECT_EQ(filesInFolder(), 1);
}

TEST_F(CacheManagerTest, AFileWithATailLoadsAndIsSavedWithoutIt) {
  folder.write(kFile, kLastSidAbc + "what an older document left");
  EXPECT_TRUE(start());
  EXPECT_TRUE(engine->cacheManager().save());
  EXPECT_EQ(folder.read(kFile), kLastSidAbc);
}

TEST_F(CacheManagerTest, NothingOfADamagedFileIsKept) {
  // Begins with the same five bytes as the sound file, so lastSid may already have been read when
  // the rest fails. The document must be empty nevertheless.
  folder.write(kFile, fromHex("28 03 61 62 63 18 09 64"));
  EXPECT_FALSE(start());
  EXPECT_EQ(document(), rtc::cache::CacheDocument());
  EXPECT_EQ(logs.count(LogLevel::error, "CacheManager: load cache from storage error"), 1);
}

TEST_F(CacheManagerTest, ASaveThatRunsOutOfRoomLeavesTheOldFile) {
  folder.write(kFile, kLastSidAbc);
  start();
  document().__set_failedSid(std::string(1000, 'f'));

  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  // Only the soft limit is lowered, so that it can be raised again without privileges. The
  // document needs more than 1000 bytes and gets 100.
  const rlimit tight{.rlim_cur = 100, .rlim_max = usual.rlim_max};
  // By default the signal for exceeding the limit ends the process; ignored, it lets the write
  // fail with an error instead.
  const auto usualHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &tight);
  const bool saved = engine->cacheManager().save();
  // Restored before the checks, whose own output might go to a file under the same limit.
  setrlimit(RLIMIT_FSIZE, &usual);
  std::signal(SIGXFSZ, usualHandler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(folder.read(kFile), kLastSidAbc);
  EXPECT_EQ(filesInFolder(), 1);
}

TEST_F(CacheManagerTest, AnAnswerServesForADayOnItsOwnNetworkAlsoAfterARestart) {
  start();
  lookUp();
  EXPECT_THAT(*answer, ElementsAre(kHost));

  start();
  advance(24h);
  // Exactly 24 hours after the lookup the entry still holds; one second more, further down, and it
  // does not.
  EXPECT_TRUE(isAnsweredFromCache());
  moveToWifi("office");
  EXPECT_FALSE(isAnsweredFromCache());
  moveToWifi("home");
  advance(1s);
  EXPECT_FALSE(isAnsweredFromCache());
}

TEST_F(CacheManagerTest, OnlyAddressesCountAndAnEntryWithoutAnyIsReplaced) {
  constexpr int64_t kNever = 0;
  start();
  remember("home", kHost, {"name", "10.0.0.1", "0.0.0.0", "2001:db8::1"}, kNever);
  ASSERT_TRUE(isAnsweredFromCache());
  EXPECT_THAT(*answer, ElementsAre("10.0.0.1", "2001:db8::1"));

  remember("home", kHost, {"name", "0.0.0.0"}, kNever);
  // The entry never expires, yet without a usable address it counts as absent, so a real lookup
  // takes place.
  lookUp();
  EXPECT_THAT(document().dnsList2["home"][kHost].ipList, ElementsAre(kHost));
}

TEST_F(CacheManagerTest, AFailedLookupRemovesTheStaleEntryOfThisNetworkAlone) {
  start();
  remember("home", kHopelessHost, {"10.0.0.1"}, 1);
  remember("office", kHopelessHost, {"10.0.0.2"}, 1);
  lookUp(kHopelessHost);

  EXPECT_NE(error, 0);
  EXPECT_THAT(*answer, IsEmpty());
  EXPECT_THAT(document().dnsList2["home"], IsEmpty());
  EXPECT_EQ(document().dnsList2["office"].size(), 1U);
}

TEST_F(CacheManagerTest, AnAnswerIsFiledUnderTheNetworkOnWhichItWasAsked) {
  start();
  const auto lookup = resolve();
  // The network changes while the lookup is under way, so the key has to be fixed when the
  // question is put and not when the answer arrives.
  moveToWifi("office");
  settle();
  EXPECT_THAT(document().dnsList2, ElementsAre(Key("home")));
}

TEST_F(CacheManagerTest, ANetworkWithoutAKeyMakesNoLookup) {
  start();
  // A LAN has no key even with a bssid, and a wireless network has none without one. The caller
  // gets neither a handle nor a callback, not even later.
  for (const network_info_t& network : {network_info_t{.type = kNetworkLan, .bssid = "x"}, {.type = kNetworkWifi}}) {
    moveTo(network);
    EXPECT_EQ(resolve(), nullptr);
    settle();
    EXPECT_FALSE(answer);
  }
}

TEST_F(CacheManagerTest, AMobileNetworkIsKnownByOurPrivateAddress) {
  if (!runsInOwnNetwork()) return;
  addLink("mobile");
  ip("address add 10.0.0.2/24 dev mobile");
  ip("route add default via 10.0.0.1");

  start();
  // No address is passed here, so the key has to come from the system's own network configuration,
  // which is set up above for that purpose.
  moveTo({.type = kNetwork4G});
  lookUp();
  EXPECT_THAT(document().dnsList2, ElementsAre(Key("10.0.0.2")));
}

}  // namespace
}  // namespace sorvan::test
