#include "bench/packet_path.h"

#include <pthread.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace sorvan::bench {
namespace {

constexpr int kBurst = 128;  // fits into a socket's buffer, also where the system grants only its default
constexpr int kBurstsPerRound = 40;
constexpr int kPacedPerRound = 300;
constexpr auto kPace = 1ms;
constexpr uint32_t kFirstSender = 1000;

// A loop reads faster than one thread can write to it, and would sleep between packets. So it is held in the first
// delivery of a burst until the whole burst is in its socket.
struct {
  std::mutex gate;
  std::atomic<bool> isFirst = false;
  std::atomic<pthread_t> thread;
  std::atomic<int> intact = 0;
} deliveries;

}  // namespace

void takeDelivery(std::string_view payload) {
  if (deliveries.isFirst.load(std::memory_order_relaxed)) {
    const std::lock_guard wait(deliveries.gate);
    deliveries.isFirst = false;
    deliveries.thread = pthread_self();
  }
  if (payload == kPayload) deliveries.intact.fetch_add(1, std::memory_order_release);
}

PacketPath::PacketPath(Wire& wire, uint32_t uid, std::function<void()> handOver, uint32_t senders)
    : wire_(wire), uid_(uid), handOver_(std::move(handOver)), senders_(senders) {
  // The first tells the wire where the loop is, and the second tells us its thread.
  sendBurst();
  receiveBurst();
  require(pthread_getcpuclockid(deliveries.thread, &loopClock_) == 0, "a thread has no clock");
}

double PacketPath::cpuPerPacketSent() { return cpuPerPacket(&PacketPath::sendBurst); }

double PacketPath::cpuPerPacketReceived() { return cpuPerPacket(&PacketPath::receiveBurst); }

double PacketPath::cpuPerPacket(void (PacketPath::*burst)()) {
  const auto before = readClock(loopClock_);
  for (int i = 0; i < kBurstsPerRound; ++i) (this->*burst)();
  return Microseconds(readClock(loopClock_) - before).count() / (kBurstsPerRound * kBurst);
}

Samples PacketPath::delays() {
  Samples delays;
  for (int i = 0; i < kPacedPerRound; ++i) {
    const auto handOver = readClock(CLOCK_REALTIME);
    send(1);
    delays.push_back(Microseconds(wire_.lastArrival() - handOver).count());
  }
  return delays;
}

void PacketPath::send(int count) {
  const uint64_t expected = wire_.arrivals() + count;
  for (int i = 0; i < count; ++i) handOver_();
  // Reading the wire while the loop still writes to it would slow the loop down.
  std::this_thread::sleep_for(kPace);
  const auto haveArrived = [&] {
    wire_.serve();
    return wire_.arrivals() == expected;
  };
  await(haveArrived, "packets that were handed over did not reach the wire");
}

void PacketPath::sendBurst() { send(kBurst); }

void PacketPath::receiveBurst() {
  wire_.serve();
  deliveries.intact = 0;
  {
    const std::lock_guard hold(deliveries.gate);
    deliveries.isFirst = true;
    for (int i = 0; i < kBurst; ++i, ++received_) {
      const auto seq = static_cast<uint16_t>(received_ / senders_);
      wire_.send(wire_.addressOf(uid_), makeDatagram(kFirstSender + received_ % senders_, seq));
    }
  }
  await([] { return deliveries.intact == kBurst; }, "packets from the wire were not delivered");
}

}  // namespace sorvan::bench
