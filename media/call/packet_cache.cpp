/*
 * Keeps recent packets so that find() can refill one by its sequence number. store() moves a list
 * cell from spare_ to kept_ and indexes it, and release() moves it back. Splicing leaves iterators
 * valid, which is why index_ can hold them.
 */
#include "media/call/packet_cache.h"

namespace sorvan {
namespace {

// A cache of this size makes room before it takes more. A fast stream outgrows it, and is then bounded by age alone.
constexpr size_t kUsualSize = 300;
constexpr uint64_t kMaxAgeMs = 3000;
constexpr uint64_t kPurgePeriodMs = 1000;
constexpr size_t kMaxPayloadSize = 1500;

template <class Packet>
void copySharedFields(const Packet& from, Packet& to) {
  to.seq = from.seq;
  to.ts = from.ts;
  to.payload = from.payload;
  to.info = from.info;
  to.codec = from.codec;
}

}  // namespace

template <class Packet>
void SentPackets<Packet>::store(const Packet& packet) {
  // Sequence numbers come round again after 65536. The older packet must go first, or emplace()
  // below would leave the index pointing at it. It goes even when the new payload proves too large
  // to keep.
  if (const auto old = index_.find(packet.seq); old != index_.end()) {
    release(old->second);
  } else if (kept_.size() >= kUsualSize) {
    purge(packet.ts);
  }
  if (packet.payload.size() > kMaxPayloadSize) return;

  if (spare_.empty()) spare_.emplace_back().payload.reserve(kMaxPayloadSize);
  const auto cell = spare_.begin();
  *cell = packet;
  kept_.splice(kept_.end(), spare_, cell);
  index_.emplace(packet.seq, cell);
}

template <class Packet>
const Packet* SentPackets<Packet>::find(uint16_t seq) const {
  const auto found = index_.find(seq);
  return found != index_.end() ? &*found->second : nullptr;
}

template <class Packet>
void SentPackets<Packet>::purge(uint64_t now) {
  // Sweeps are more than a second apart: after one at 10000 the next can come at 11001, and drops
  // what has a `ts` of up to 8001.
  if (lastPurge_ == 0 || now > lastPurge_ + kPurgePeriodMs) {
    while (!kept_.empty() && kept_.front().ts + kMaxAgeMs <= now) release(kept_.begin());
    lastPurge_ = now;
  } else if (kept_.size() == kUsualSize) {
    // At exactly 300 one goes out for one that comes in. A sweep that frees nothing lets in the
    // 301st, and above 300 this branch no longer applies.
    release(kept_.begin());
  }
}

template <class Packet>
void SentPackets<Packet>::release(typename Cells::iterator cell) {
  // `cell` is a copy, so it outlives the index entry that store() read it from.
  index_.erase(cell->seq);
  spare_.splice(spare_.begin(), kept_, cell);
}

int AudioPacketCache::filter(audio_packet_t& packet) {
  // Nobody asks again for audio that travelled inside a broadcast.
  if (packet.regular != 0) packets_.store(packet);
  return kPassPacket;
}

bool AudioPacketCache::find(uint16_t seq, audio_packet_t& out) const {
  const audio_packet_t* kept = packets_.find(seq);
  if (kept == nullptr) return false;
  copySharedFields(*kept, out);
  out.regular = kept->regular;
  out.result = 0;
  return true;
}

int VideoPacketCache::filter(video_packet_t& packet) {
  packets_.store(packet);
  return kPassPacket;
}

bool VideoPacketCache::find(uint16_t seq, video_packet_t& out) const {
  const video_packet_t* kept = packets_.find(seq);
  if (kept == nullptr) return false;
  copySharedFields(*kept, out);
  out.kind = kept->kind;
  out.stream = kept->stream;
  out.mark1 = kept->mark1;
  out.mark2 = kept->mark2;
  out.flags = kept->flags;
  out.ext = kept->ext;
  return true;
}

}  // namespace sorvan
