// Measures the library against its limits. docs/benchmark.md says what each row means.
#include <cstdio>
#include <cstdlib>
#include <future>

#include "bench/bare_loop.h"
#include "bench/caller.h"
#include "bench/cipher.h"
#include "bench/heap.h"
#include "bench/packet_path.h"
#include "sorvan/media/media_keys.h"
#include "standins/media_engine/video_tap.h"
#include "standins/services/service_thread.h"

namespace sorvan::bench {
namespace {

// Odd, so the median is a true middle: percentile() takes index 21 * 50 / 100 = 10 of 0 to 20.
constexpr int kRounds = 21;

// The first five limits are ratios; the last two are absolute, in milliseconds and megabytes.
constexpr double kCpuLimit = 1.4;
constexpr double kMedianDelayLimit = 1.25;
constexpr double kTailDelayLimit = 2;
constexpr double kCrowdLimit = 1.3;
constexpr double kEncryptionLimit = 1.5;
constexpr double kJoinLimitMs = 20;
constexpr double kHeapLimitMb = 4;

constexpr size_t kTailPercent = 99;
constexpr uint32_t kFewSenders = 2;
constexpr uint32_t kManySenders = 100;
constexpr double kBytesPerMb = 1e6;

constexpr int kWireHost = 100;
// The first three share one wire, which keeps addresses by uid, so they must differ.
enum Uid : uint32_t { kBareUid = 1, kLibraryUid, kCrowdedUid, kJoiningUid };

// One sample of each figure for every round.
struct Figures {
  Samples sent;
  Samples received;
  Samples medianDelay;
  Samples tailDelay;
  Samples encryption;
};

// The last three have no bare counterpart. heapMb is taken once, not in each round.
struct Results {
  Figures library;
  Figures bare;
  Samples receivedFromMany;
  Samples joinMs;
  double heapMb = 0;
};

// A call whose relay is the wire, and which sends nothing but what is handed over here.
class WiredCall {
 public:
  // Points the directory at the wire just for this join, then back at the local relay, so that
  // later callers, such as those whose joins are timed, are not sent to the wire.
  WiredCall(standin::ServiceThread& service, Wire& wire, uint32_t uid) {
    const auto nameRelay = [&](const std::string& host) {
      service.visit([&](standin::LocalService& local) { local.directory().setRelays({host}); });
    };
    nameRelay(ip::address_to_string(wire.address()));
    // The join blocks, and the wire answers a login only while it is served, so the two need
    // separate threads.
    auto joined = std::async(std::launch::async, [&] { caller_.join(uid); });
    while (joined.wait_for(1ms) != std::future_status::ready) wire.serve();
    // Rethrows what the join threw.
    joined.get();
    nameRelay(service.visit([](standin::LocalService& local) { return local.relay().host(); }));

    // The engine's own audio and video would add to the work that is measured.
    caller_.media().setValue(standin::key::kAudioSend, "false");
    caller_.media().setValue(media_key::kLocalSend, "false");
    listener_ = caller_.media().videoListener();
    require(listener_ != nullptr, "the call has no video");
  }

  void handOver() {
    // With 4 packets a frame, packet 5 is index 1 of frame 1.
    const int result = listener_->sendVideo({.data = kPayload.data(),
                                             .length = static_cast<uint16_t>(kPayload.size()),
                                             .frameNumber = sent_ / kPacketsPerFrame,
                                             .packetCount = kPacketsPerFrame,
                                             .packetIndex = static_cast<uint8_t>(sent_ % kPacketsPerFrame),
                                             .kind = kVideoDeltaFrame});
    require(result == kOk, "the call has lost its link");
    ++sent_;
  }

 private:
  Caller caller_;
  IVideoListener* listener_ = nullptr;
  uint32_t sent_ = 0;
};

// Of 300 sorted delays, the median is index 150 and the 99th percentile index 297.
void addDelays(Figures& figures, const Samples& delays) {
  figures.medianDelay.push_back(median(delays));
  figures.tailDelay.push_back(percentile(delays, kTailPercent));
}

// The tap must be in place before the paths are made: the constructor of PacketPath already runs a
// burst each way and waits for the deliveries.
void measureRounds(standin::ServiceThread& service, Results& results) {
  setStandinVideoTap(takeDelivery);
  Wire wire(service.visit([](standin::LocalService& local) { return local.block().address(kWireHost); }));
  BareLoop loop(wire.address(), takeDelivery);
  WiredCall call(service, wire, kLibraryUid);
  WiredCall crowdedCall(service, wire, kCrowdedUid);
  Cipher cipher;

  // Built once, so a hand-over does not pay for packing. Repeating sequence number 0 does no harm,
  // because the wire counts by payload.
  const std::string datagram = makeDatagram(kBareUid, 0);
  PacketPath bare(
      wire, kBareUid, [&] { loop.handOver(datagram); }, kFewSenders);
  PacketPath library(
      wire, kLibraryUid, [&] { call.handOver(); }, kFewSenders);
  PacketPath crowded(
      wire, kCrowdedUid, [&] { crowdedCall.handOver(); }, kManySenders);

  // Whatever is compared is measured back to back, so that a change in the machine's mood falls on both.
  for (int round = 0; round < kRounds; ++round) {
    results.bare.sent.push_back(bare.cpuPerPacketSent());
    results.library.sent.push_back(library.cpuPerPacketSent());
    results.bare.received.push_back(bare.cpuPerPacketReceived());
    results.library.received.push_back(library.cpuPerPacketReceived());
    // Taken right after the library's received figure, which it is compared with.
    results.receivedFromMany.push_back(crowded.cpuPerPacketReceived());
    addDelays(results.bare, bare.delays());
    addDelays(results.library, library.delays());
    const Cipher::Times encryption = cipher.measure();
    results.bare.encryption.push_back(encryption.bare);
    results.library.encryption.push_back(encryption.library);
    // The temporary engine is released at the end of this statement, outside the timed span, so
    // each round joins with a new one.
    results.joinMs.push_back(std::chrono::duration<double, std::milli>(Caller().join(kJoiningUid)).count());
  }
  setStandinVideoTap(nullptr);
}

Results measure() {
  standin::ServiceThread service;
  service.visit([](standin::LocalService& local) { local.keepHistory(false); });
  Results results;
  // Comes before the rounds, so the child process has ended when they start.
  results.heapMb = static_cast<double>(measureHeap()) / kBytesPerMb;
  measureRounds(service, results);
  return results;
}

class Table {
 public:
  Table() { std::printf("%-44s %11s %11s %6s %8s\n", "", "library", "against", "ratio", "limit"); }

  // Medians of 6.5 and 5 us give a ratio of 1.30, which meets a limit of 1.4. A ratio equal to the
  // limit also passes.
  void compare(const char* name, const Samples& library, const Samples& against, double limit) {
    const double ratio = median(library) / median(against);
    std::printf("%-44s %8.2f us %8.2f us %6.2f %8.2f", name, median(library), median(against), ratio, limit);
    judge(ratio <= limit);
  }

  // Unlike in compare(), a figure equal to the limit misses. The blank fields keep the limit in
  // its column.
  void show(const char* name, double figure, double limit, const char* unit) {
    std::printf("%-44s %8.2f %s %11s %6s %5.0f %s", name, figure, unit, "", "", limit, unit);
    judge(figure < limit);
  }

  bool isAllMet() const { return isAllMet_; }

 private:
  void judge(bool isMet) {
    std::puts(isMet ? "  ok" : "  MISSED");
    // One miss stays, whatever rows follow.
    isAllMet_ &= isMet;
  }

  bool isAllMet_ = true;
};

bool report(const Results& results) {
  const Figures& library = results.library;
  const Figures& bare = results.bare;
  Table table;
  table.compare("worker CPU per packet sent", library.sent, bare.sent, kCpuLimit);
  table.compare("worker CPU per packet received", library.received, bare.received, kCpuLimit);
  table.compare("hand-over to the wire, median", library.medianDelay, bare.medianDelay, kMedianDelayLimit);
  table.compare("hand-over to the wire, 99th percentile", library.tailDelay, bare.tailDelay, kTailDelayLimit);
  // Here the baseline is the library itself with 2 senders, not the bare loop.
  table.compare("CPU per packet received, 100 senders to 2", results.receivedFromMany, library.received, kCrowdLimit);
  table.compare("encrypting one packet", library.encryption, bare.encryption, kEncryptionLimit);
  table.show("joinChannel to its success event", median(results.joinMs), kJoinLimitMs, "ms");
  table.show("heap of one engine in a call", results.heapMb, kHeapLimitMb, "MB");
  return table.isAllMet();
}

int run() {
  double load = 0;
  // On failure the load stays 0.
  getloadavg(&load, 1);
  std::printf("Medians of %d interleaved rounds with %zu-byte packets; load %.1f on %u processors.\n\n", kRounds,
              kPayload.size(), load, std::thread::hardware_concurrency());
  // Shows the heading before the long measurement, also when the output is a buffered file or
  // pipe.
  std::fflush(stdout);
  return report(measure()) ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace
}  // namespace sorvan::bench

int main(int argc, char** argv) {
  using namespace sorvan::bench;
  // Differs from EXIT_FAILURE, so a missed limit and a failed measurement can be told apart.
  constexpr int kCannotMeasure = 2;
  try {
    if (argc < 2 || argv[1] != kHeapProcessArgument) return run();
    runHeapProcess();
    return EXIT_SUCCESS;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Cannot measure: %s.\n", error.what());
    return kCannotMeasure;
  }
}
