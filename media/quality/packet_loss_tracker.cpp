/*
 * Remembers which 16-bit sequence numbers have arrived as bits in a sorted vector of 64-wide
 * blocks. record() sets a bit and turns repeats away, and findMissing() reads the same bits to
 * name the gaps between two packets. Both find their block by binary search, so the vector must
 * stay in ascending order.
 */
#include "media/quality/packet_loss_tracker.h"

#include <algorithm>
#include <bit>

#include "commons/log/log.h"
#include "media/packets/packet_filter.h"

namespace sorvan {
namespace {

// A step of 49 leaves at most 48 sequences to report.
constexpr int kWidestMendedStep = 49;

}  // namespace

int PacketLossTracker::record(const media_packet_t& packet) {
  const uint16_t number = blockOf(packet.seq);
  const bool isInLast = !blocks_.empty() && blocks_.back().number == number;  // as nearly every packet is
  auto block = isInLast ? blocks_.end() - 1 : std::lower_bound(blocks_.begin(), blocks_.end(), number);
  // Inserting at the lower bound keeps the order. Sequence 130 becomes bit 2 of block 2.
  if (block == blocks_.end() || block->number != number) block = blocks_.insert(block, {number, 0});

  if ((block->bits & bitOf(packet.seq)) != 0) return kConsumePacket;
  block->bits |= bitOf(packet.seq);
  return kPassPacket;
}

bool PacketLossTracker::holds(uint16_t seq) const {
  const auto block = std::lower_bound(blocks_.begin(), blocks_.end(), blockOf(seq));
  return block != blocks_.end() && block->number == blockOf(seq) && (block->bits & bitOf(seq)) != 0;
}

bool PacketLossTracker::findMissing(const audio_packet_t& packet, uint16_t lastSeq, std::set<uint16_t>& missing) const {
  if (lastSeq == kNoSequence) return false;

  // The subtraction is done in int, so a wrap from 65530 to 2 gives -65528 and mends nothing.
  const int step = packet.seq - lastSeq;
  if (step > 1 && step <= kWidestMendedStep) {
    log(LogLevel::debug, "[ch%d] packet loss detected, last received %u, now %u", packet.link, lastSeq, packet.seq);
    for (uint16_t seq = lastSeq + 1; seq != packet.seq; ++seq) {
      if (!holds(seq)) missing.insert(seq);
    }
  } else if (step != 1) {
    log(LogLevel::debug, "[ch%d] packet out of order, last received %u, now %u", packet.link, lastSeq, packet.seq);
  }
  return !missing.empty();
}

void PacketLossTracker::houseKeeping() {
  int erased = 0;
  for (const Block& block : blocks_) erased += std::popcount(block.bits);
  clear();
  log(LogLevel::debug, "house keeping: %d erased, 0 left", erased);
}

}  // namespace sorvan
