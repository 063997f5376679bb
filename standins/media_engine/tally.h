#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "standins/media_engine/control.h"
#include "standins/media_engine/payload.h"

namespace sorvan::standin {

// Checks and counts the packets of one engine, for any thread.
//
// A media library is never told its own uid, so a payload names its sender by a number drawn for each call. The first
// uid under which such a number arrives owns it.
class Tally {
 public:
  void beginCall();
  uint32_t sender() const;

  void countSent(MediaKind kind);
  // The payload's header, if it is intact, from its rightful sender, and agrees with what came along with it.
  std::optional<PayloadHeader> verify(Delivery delivery, std::string_view payload);

  MediaCounts counts(MediaKind kind) const;
  std::optional<uint32_t> count(std::string_view key) const;
  uint32_t fences() const { return fences_; }

  void keepDeliveries();
  std::vector<Delivery> deliveries() const;

 private:
  std::atomic<uint32_t> fences_ = 0;
  mutable std::mutex mutex_;
  uint32_t sender_ = 0;
  std::map<uint32_t, uint32_t> uidOfSender_;
  std::map<MediaKind, MediaCounts> counts_;
  std::optional<std::vector<Delivery>> deliveries_;
};

}  // namespace sorvan::standin
