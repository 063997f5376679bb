#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "commons/event/event_engine.h"

namespace sorvan::standin {

// The same seed gives the same packets the same fate.
struct LinkConditions {
  uint32_t lossPercent = 0;
  uint32_t duplicatePercent = 0;
  uint32_t reorderPercent = 0;  // held back long enough for the next audio packet to overtake
  uint32_t delayMs = 0;
  uint32_t jitterMs = 0;  // up to this much more delay
  uint32_t seed = 1;
};

// One direction of a network path.
class LossyLink {
 public:
  explicit LossyLink(event_engine& loop);

  // What is under way arrives as it was going to.
  void setConditions(const LinkConditions& conditions);

  // Calls `arrive` once for each copy of a packet that gets through: at once, unless the copy is delayed.
  void carry(const std::function<void()>& arrive);

 private:
  bool happens(uint32_t percent);
  uint64_t drawDelay();
  void deliverDue();
  void awaitNext();

  LinkConditions conditions_;
  std::mt19937 random_;
  std::multimap<uint64_t, std::function<void()>> underWay_;
  std::unique_ptr<event_timer> timer_;
};

}  // namespace sorvan::standin
