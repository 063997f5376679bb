#include "tests/support/media_pump.h"

#include <utility>

#include "commons/time/clock.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {

// Its timer runs only while there is media, so that an idle day still passes in no time.
class MediaPump::Clockwork {
 public:
  explicit Clockwork(uint64_t periodMs) : periodMs_(periodMs) {
    mediaLibrary().runWithoutThreads([this] {
      if (!std::exchange(isRunning_, true)) timer_->start(0);
    });
  }

  ~Clockwork() { mediaLibrary().reset(); }

 private:
  void pump() {
    isRunning_ = mediaLibrary().pump(tick_ms());
    if (isRunning_) timer_->start(periodMs_);
  }

  uint64_t periodMs_;
  TestLoop loop_;
  std::unique_ptr<event_timer> timer_ = loop_.create_timer([this] { pump(); }, periodMs_, /*repeat=*/false);
  bool isRunning_ = false;
};

MediaPump::MediaPump(uint64_t periodMs) {
  static std::weak_ptr<Clockwork> shared;
  clockwork_ = shared.lock();
  if (!clockwork_ && standin::findLibraryControl()) shared = clockwork_ = std::make_shared<Clockwork>(periodMs);
}

standin::LibraryControl& mediaLibrary() { return *standin::findLibraryControl(); }

}  // namespace sorvan::test
