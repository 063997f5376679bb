/*
 * Checks that timers on a TestLoop fire at exact moments of a clock that only advance() moves.
 */
#include <vector>

#include <gmock/gmock.h>

#include "commons/time/clock.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {
namespace {

// Every test of a time-out leans on this.
TEST(ManualTimeTest, FiresEachTimerAtItsOwnMoment) {
  TestLoop loop;
  const uint64_t start = tick_ms();
  std::vector<uint64_t> moments;
  const auto note = [&] { moments.push_back(tick_ms() - start); };
  auto repeating = loop.create_timer(note, 1500);
  const auto once = loop.create_timer(note, 100, /*repeat=*/false);

  advance(2s);
  // The single timer did not fire at 100, as it waits for start(): 2000 + 200 gives 2200. The
  // repeating one runs from its creation until reset.
  once->start(200);
  advance(2500ms);
  repeating.reset();
  advance(24h);

  EXPECT_THAT(moments, testing::ElementsAre(1500, 2200, 3000, 4500));
}

}  // namespace
}  // namespace sorvan::test
