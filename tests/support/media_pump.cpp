#include "tests/support/media_pump.h"

#include <utility>

#include "commons/time/clock.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {

// Its timer runs only while there is media, so that an idle day still passes in no time.
class MediaPump::Clockwork {
 public:
  Clockwork() {
    mediaLibrary().runWithoutThreads([this] {
      if (!std::exchange(isRunning_, true)) timer_->start(0);
    });
  }

  ~Clockwork() { mediaLibrary().reset(); }

 private:
  static constexpr uint64_t kPeriodMs = 20;

  void pump() {
    isRunning_ = mediaLibrary().pump(tick_ms());
    if (isRunning_) timer_->start(kPeriodMs);
  }

  TestLoop loop_;
  std::unique_ptr<event_timer> timer_ = loop_.create_timer([this] { pump(); }, kPeriodMs, /*repeat=*/false);
  bool isRunning_ = false;
};

MediaPump::MediaPump() {
  static std::weak_ptr<Clockwork> shared;
  clockwork_ = shared.lock();
  if (!clockwork_ && standin::findLibraryControl()) shared = clockwork_ = std::make_shared<Clockwork>();
}

standin::LibraryControl& mediaLibrary() { return *standin::findLibraryControl(); }

}  // namespace sorvan::test
