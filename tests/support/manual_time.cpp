/*
 * Replaces the clocks and event_timer with versions that follow one counter, which moves only in
 * advance() and setClock(). A started timer enters the Schedule under its due time; advance()
 * takes out the due ones one by one, runs each callback on the caller's thread and lets settle()
 * drain the real event loops in between. Only loops registered through DrivenLoop take part.
 */
#include "tests/support/manual_time.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <event2/event.h>

#include "commons/lifetime/callback.h"
#include "commons/platform/sigpipe_guard.h"
#include "commons/time/clock.h"
#include "tests/support/patience.h"

namespace sorvan {
namespace {

constexpr uint64_t kFirstTick = 5'000'000;
constexpr uint64_t kWallClockAtTickZero = 1'800'000'000'000;
constexpr auto kPollInterval = std::chrono::microseconds(200);

// Timers that are due together fire in the order in which they were armed.
using Appointment = std::pair<uint64_t, uint64_t>;

struct Timer {
  event_base* base;
  callback<void()> onExpiry;
  bool repeat;
  uint64_t intervalMs = 0;
  Appointment appointment;
};

std::atomic<uint64_t> currentTick = kFirstTick;
std::vector<event_engine*> drivenLoops;

bool isDriven(const event_base* base) {
  return std::ranges::any_of(drivenLoops, [&](const event_engine* loop) { return loop->base() == base; });
}

// Locked, because an engine that runs its loop on a thread of its own makes timers too. Those never fire.
class Schedule {
 public:
  void arm(Timer& timer) {
    const std::lock_guard lock(mutex_);
    armLocked(timer);
  }

  void disarm(const Timer& timer) {
    const std::lock_guard lock(mutex_);
    // A timer that was never armed has the appointment {0, 0}, which matches nothing, since armed_
    // counts from 1.
    timers_.erase(timer.appointment);
  }

  // Moves the clock to the first timer due by `limit`, and returns its function.
  std::optional<callback<void()>> reachNext(uint64_t limit) {
    const std::lock_guard lock(mutex_);
    for (const auto& [appointment, scheduled] : timers_) {
      Timer* timer = scheduled;
      if (appointment.first > limit) break;
      if (!isDriven(timer->base)) continue;
      // An overdue timer must not turn the clock back: due at 5,000,100 but reached at 5,000,350,
      // it leaves the tick at 5,000,350, and with an interval of 100 repeats at 5,000,450.
      currentTick = std::max(currentTick.load(), appointment.first);
      timers_.erase(timer->appointment);
      if (timer->repeat && timer->intervalMs > 0) armLocked(*timer);
      // Handed back instead of called, because the callback may start or stop timers, which locks
      // mutex_ again.
      return timer->onExpiry;
    }
    return std::nullopt;
  }

 private:
  void armLocked(Timer& timer) {
    timers_.erase(timer.appointment);
    timer.appointment = {currentTick + timer.intervalMs, ++armed_};
    timers_.emplace(timer.appointment, &timer);
  }

  std::mutex mutex_;
  std::map<Appointment, Timer*> timers_;
  uint64_t armed_ = 0;
};

Schedule& schedule() {
  // Never destroyed, so that timers in static objects can still disarm themselves at exit.
  static auto& instance = *new Schedule;
  return instance;
}

// Whether any callback ran.
bool runOnce(event_engine& loop) {
  event_base_loop(loop.base(), EVLOOP_NONBLOCK);
  // The peak since the last clearing shows that something was active, even if the queue is empty
  // again.
  return event_base_get_max_events(loop.base(), EVENT_BASE_COUNT_ACTIVE, /*clear=*/1) > 0;
}

}  // namespace

uint64_t tick_ms() { return currentTick; }
uint64_t now_ms() { return kWallClockAtTickZero + currentTick; }

// The schedule holds this object's address, which stays the same when an event_timer is moved, as
// only the unique_ptr changes hands.
struct event_timer::state : Timer {
  explicit state(Timer timer) : Timer(std::move(timer)) {}
  ~state() { schedule().disarm(*this); }
};

event_timer::event_timer(event_base* base, std::function<void()> on_expiry, bool repeat)
    : state_(std::make_unique<state>(Timer{base, callback<void()>(std::move(on_expiry)), repeat})) {}

event_timer::~event_timer() = default;
event_timer::event_timer(event_timer&& other) noexcept = default;
event_timer& event_timer::operator=(event_timer&& other) noexcept = default;

void event_timer::start(uint64_t interval_ms) {
  state_->intervalMs = interval_ms;
  schedule().arm(*state_);
}

void event_timer::stop() { schedule().disarm(*state_); }

namespace test {

DrivenLoop::DrivenLoop(event_engine& engine) : engine_(engine) { drivenLoops.push_back(&engine_); }
DrivenLoop::~DrivenLoop() { std::erase(drivenLoops, &engine_); }

void settle() {
  // Once for all turns, since it costs more than an idle one.
  const sigpipe_guard guard;
  // By index: a callback may make another loop.
  for (size_t next = 0, idleInARow = 0; idleInARow < drivenLoops.size(); ++next) {
    // One busy pass restarts the count, as it may have given work to a loop already found idle.
    idleInARow = runOnce(*drivenLoops[next % drivenLoops.size()]) ? 0 : idleInARow + 1;
  }
}

void advance(std::chrono::milliseconds duration) {
  const uint64_t end = currentTick + duration.count();
  settle();
  while (const auto onExpiry = schedule().reachNext(end)) {
    (*onExpiry)();
    settle();
  }
  // After the last timer the rest of the time passes: with a repeating 20 ms timer, advance(50ms)
  // fires at 20 and 40 and ends at 50.
  currentTick = end;
}

void setClock(uint64_t tick) { currentTick = tick; }

bool runUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  for (settle(); !condition(); settle()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

}  // namespace test
}  // namespace sorvan
