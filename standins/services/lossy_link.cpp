/*
 * Draws each packet's fate from one seeded generator and either calls its arrival at once or
 * stores it by due time. A single one-shot timer serves the whole store, so it is set again for
 * the earliest entry after each insertion and each delivery.
 */
#include "standins/services/lossy_link.h"

#include <algorithm>

#include "commons/time/clock.h"
#include "commons/util/units.h"

namespace sorvan::standin {
namespace {

constexpr uint64_t kReorderDelayMs = 30;

}  // namespace

LossyLink::LossyLink(event_engine& loop) : timer_(loop.create_timer([this] { deliverDue(); }, 0, /*repeat=*/false)) {}

void LossyLink::setConditions(const LinkConditions& conditions) {
  conditions_ = conditions;
  random_.seed(conditions.seed);
}

void LossyLink::carry(const std::function<void()>& arrive) {
  if (happens(conditions_.lossPercent)) return;
  for (int copies = happens(conditions_.duplicatePercent) ? 2 : 1; copies > 0; --copies) {
    if (const uint64_t delay = drawDelay(); delay == 0) {
      arrive();
    } else {
      // Entries with the same due time keep the order in which they were put in.
      underWay_.emplace(tick_ms() + delay, arrive);
      awaitNext();
    }
  }
}

bool LossyLink::happens(uint32_t percent) { return percent > 0 && random_() % kHundredPercent < percent; }

uint64_t LossyLink::drawDelay() {
  // The + 1 makes the limit itself possible: a jitter of 20 draws 0 to 20.
  const uint64_t jitter = conditions_.jitterMs > 0 ? random_() % (conditions_.jitterMs + 1) : 0;
  return conditions_.delayMs + jitter + (happens(conditions_.reorderPercent) ? kReorderDelayMs : 0);
}

void LossyLink::deliverDue() {
  const uint64_t now = tick_ms();
  while (!underWay_.empty() && underWay_.begin()->first <= now) underWay_.extract(underWay_.begin()).mapped()();
  awaitNext();
}

void LossyLink::awaitNext() {
  if (underWay_.empty()) return;
  const uint64_t now = tick_ms();
  // An overdue entry gives a wait of 0, where a plain unsigned subtraction would wrap to a huge
  // one.
  timer_->start(std::max(underWay_.begin()->first, now) - now);
}

}  // namespace sorvan::standin
