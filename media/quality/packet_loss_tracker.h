#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "media/packets/media_records.h"

namespace sorvan {

// The sequence numbers that one stream of one user has delivered since the last housekeeping.
class PacketLossTracker {
 public:
  // As `lastSeq`: nothing has arrived before.
  static constexpr uint16_t kNoSequence = 0xFFFF;

  // kConsumePacket for a duplicate, else kPassPacket.
  int record(const media_packet_t& packet);

  // Adds to `missing` what has not arrived between `lastSeq` and `packet`, unless that gap is too wide to be worth
  // mending or spans the wrap. True when `missing` is not empty.
  bool findMissing(const audio_packet_t& packet, uint16_t lastSeq, std::set<uint16_t>& missing) const;

  // Forgets everything. Has to run well within each cycle of the sequence numbers.
  void houseKeeping();
  void clear() { blocks_.clear(); }

 private:
  static constexpr int kBlockSize = 64;

  // Consecutive sequences, a bit for each.
  struct Block {
    uint16_t number;
    uint64_t bits;

    bool operator<(uint16_t otherNumber) const { return number < otherNumber; }
  };

  static uint16_t blockOf(uint16_t seq) { return seq / kBlockSize; }
  static uint64_t bitOf(uint16_t seq) { return uint64_t{1} << (seq % kBlockSize); }
  bool holds(uint16_t seq) const;

  // In ascending order. A handful for an orderly stream, and 16 KiB if every sequence there is has arrived.
  std::vector<Block> blocks_;
};

}  // namespace sorvan
