#include "tests/fuzz/stage.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "commons/platform/sigpipe_guard.h"
#include "commons/time/clock.h"
#include "report/cache/cache_manager.h"
#include "report/policy/policy_document.h"
#include "report/schema/cache_document_types.h"
#include "report/schema/record_codec.h"
#include "sorvan/packet_observer.h"
#include "standins/media_engine/keys.h"
#include "tests/fuzz/hostile_services.h"
#include "tests/fuzz/log_watch.h"
#include "tests/fuzz/mutator.h"
#include "tests/support/test_engine.h"

namespace sorvan::test::fuzz {
namespace {

// What one script may spend. The time outlasts the library's time-outs, but for those that take a suspension.
constexpr int kMostDatagrams = 3000;
constexpr int kMostRestarts = 3;
constexpr std::chrono::milliseconds kMostTime = 45s;
constexpr std::chrono::milliseconds kMostTimeWithMedia = 12s;

// A media library that sends nothing needs turns only for its statistics.
constexpr uint64_t kMediaTurnMs = 20;
constexpr uint64_t kIdleMediaTurnMs = 1000;

constexpr char kCacheFile[] = "sorvansdk.dat";
constexpr char kConfigFile[] = "sorvansdk.json";

// In datagrams.
int costOf(Action action) {
  switch (action) {
    case Action::stream:
    case Action::sendReport: return 1;
    case Action::testCommand:
    case Action::cacheFile:
    case Action::setParameters:
    case Action::mergeProfile: return 10;
    default: return action <= Action::observation ? 1 : 100;
  }
}

network_info_t infoOf(Network network) {
  switch (network) {
    case Network::wifi: return {.ipv4 = "127.0.0.2", .type = kNetworkWifi, .ssid = "home", .bssid = kBssid};
    case Network::ipv6Only: return {.ipv6 = "2001:db8::2", .ipv6_gateway = "fe80::1", .type = kNetworkLan};
    case Network::mobile2G: return {.ipv4 = "127.0.0.3", .type = kNetwork2G};
    case Network::mobile4G: return {.ipv4 = "127.0.0.4", .type = kNetwork4G};
    case Network::none: return {.type = kNetworkDisconnected};
    default: return lanNetwork();
  }
}

std::string cacheWithPolicy(const std::string& json) {
  constexpr int64_t kValidSeconds = 3600;
  rtc::cache::Policy policy;
  policy.__set_expired(static_cast<int64_t>(now_seconds()) + kValidSeconds);
  policy.__set_params(encodeParams(json, kScramble));
  rtc::cache::CacheDocument document;
  document.__set_policy(policy);
  return encodeRecord(document);
}

// Reads every byte that it is offered, so that the sanitizer judges the size.
class Copier final : public IPacketObserver {
  static bool copy(Packet& packet) {
    thread_local std::vector<unsigned char> own;
    own.assign(packet.buffer, packet.buffer + packet.size);
    packet.buffer = own.data();
    return true;
  }

  bool onSendAudioPacket(Packet& packet) override { return copy(packet); }
  bool onSendVideoPacket(Packet& packet) override { return copy(packet); }
  bool onReceiveAudioPacket(Packet& packet) override { return copy(packet); }
  bool onReceiveVideoPacket(Packet& packet) override { return copy(packet); }
};

class Performance {
 public:
  explicit Performance(const Script& script) : script_(script), services_(script.network == Network::ipv6Only) {
    // An engine with a policy at hand makes no connections to fetch one.
    static const std::string kPlainCache = cacheWithPolicy("{}");
    folder_.write(kCacheFile, kPlainCache);
  }

  void run() {
    for (const Step& step : script_.steps) run(step);
  }

 private:
  bool has(uint8_t setup) const { return (script_.setup & setup) != 0; }

  void run(Step step) {
    const int cost = costOf(step.action);
    Mutator noise(step.noise);
    for (int time = 0; time <= step.repeats && datagramsLeft_ > 0; ++time, datagramsLeft_ -= cost) {
      perform(step.action, time > 0 && step.noise != 0 ? noise.damaged(step.bytes) : step.bytes);
      const auto pause = std::min(std::chrono::milliseconds(step.pauseMs), timeLeft_);
      timeLeft_ -= pause;
      advance(pause);
      if (uint32_t counter = 0; step.counterAt + sizeof counter <= step.bytes.size()) {
        std::memcpy(&counter, &step.bytes[step.counterAt], sizeof counter);
        counter += step.stride;
        std::memcpy(&step.bytes[step.counterAt], &counter, sizeof counter);
      }
    }
  }

  void perform(Action action, const std::string& bytes) {
    const auto argument = static_cast<uint8_t>(bytes[0]);
    switch (action) {
      case Action::cacheFile: return replaceCacheFile(bytes);
      case Action::cachedPolicy: return folder_.write(kCacheFile, cacheWithPolicy(bytes));
      case Action::configFile: return folder_.write(kConfigFile, bytes);
      case Action::useHostNames: return useHostNames();
      case Action::setParameters: return setParameters(bytes);
      case Action::getParameters: return getParameters(bytes);
      case Action::mergeProfile: engine().commands().setProfile(bytes.c_str(), /*merge=*/true); return;
      case Action::join: return join();
      case Action::leave: return engine().leave();
      case Action::startEchoTest: return engine().startEchoTest();
      case Action::stopEchoTest: return engine().stopEchoTest();
      case Action::sendReport: engine().commands().sendReportMessage(bytes.data(), bytes.size(), 0); return;
      case Action::restart: return restart();
      case Action::suspend: return setClock(tick_ms() + std::chrono::milliseconds(argument * 10min).count());
      case Action::changeNetwork: return engine().setNetwork(infoOf(static_cast<Network>(argument)));
      default: engine(); return services_.perform(action, bytes);
    }
  }

  TestEngine& engine() {
    if (engine_) return *engine_;
    engine_.emplace(TestEngineOptions{
        .settings = settings_, .vendorKey = kEngineKey, .folder = &folder_, .network = infoOf(script_.network)});
    if (has(Setup::kPacketObserver)) engine_->context().setPacketObserver(&copier_);
    set(keys::kTransportVendorMessage, "true");
    if (has(Setup::kVideo)) set(keys::kVideoEnabled, "true");
    if (has(Setup::kBroadcaster)) set(keys::kChannelProfile, std::to_string(kChannelProfileBroadcaster));
    if (has(Setup::kAudience)) set(keys::kChannelProfile, std::to_string(kChannelProfileAudience));
    if (has(Setup::kDirectPath)) set("rtc.channel_mode", std::to_string(kChannelModeP2P));
    return *engine_;
  }

  void replaceCacheFile(const std::string& bytes) {
    folder_.write(kCacheFile, bytes);
    if (engine_) engine_->context().cacheManager().open();
  }

  void useHostNames() {
    settings_.directoryHost = kDirectoryName;
    settings_.reportHost = kReportName;
  }

  void restart() {
    if (restartsLeft_ == 0) return;
    --restartsLeft_;
    engine_.reset();
    engine();
  }

  void join() {
    if (has(Setup::kEncrypted)) set(keys::kMasterKey, R"("secret")");
    engine().join(kChannelName, kOwnUid);
    if (has(Setup::kSendsMedia)) return;
    set(standin::key::kAudioSend, "false");
    set("che.video.local.send", "false");
  }

  void set(const std::string& key, const std::string& value) { setParameters("{\"" + key + "\":" + value + "}"); }

  void setParameters(const std::string& json) {
    engine().commands().setParameters(json.c_str());
    settle();
  }

  // The command would wait for the worker, which is this very thread.
  void getParameters(const std::string& keys) {
    JsonWrapper answer;
    engine().context().getParameterRegistry().getParameters(keys, answer);
  }

  const Script& script_;
  int datagramsLeft_ = kMostDatagrams;
  int restartsLeft_ = kMostRestarts;
  std::chrono::milliseconds timeLeft_ = has(Setup::kSendsMedia) ? kMostTimeWithMedia : kMostTime;
  MediaPump pump_{has(Setup::kSendsMedia) ? kMediaTurnMs : kIdleMediaTurnMs};
  HostileServices services_;
  Settings settings_ = services_.settings();
  TempFolder folder_;
  Copier copier_;
  std::optional<TestEngine> engine_;
};

ptrdiff_t openDescriptors() { return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}); }

}  // namespace

bool play(const Script& script, std::string_view soughtText) {
  const auto watch = std::make_shared<LogWatch>(soughtText);
  open_log_file("", 0, [&] { return watch; });
  set_log_filter((script.setup & Setup::kFullLog) != 0 ? ~0U : kDefaultLogFilter);
  setClock(kOpeningTick);

  // Spares each turn of each loop the system calls of its own guard.
  const sigpipe_guard guard;
  const ptrdiff_t descriptorsBefore = openDescriptors();
  Performance(script).run();
  stop_log_service();
  if (openDescriptors() > descriptorsBefore) {
    std::fputs("The engine has left a descriptor open.\n", stderr);
    std::abort();
  }
  return watch->sawSoughtText();
}

}  // namespace sorvan::test::fuzz
