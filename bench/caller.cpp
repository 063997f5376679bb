/*
 * Starts an engine with video enabled and times its join to a channel. join() blocks on a future
 * that the success event fulfils, and then fetches the control that media() gives out.
 */
#include "bench/caller.h"

#include "bench/measure.h"

namespace sorvan::bench {

Caller::Caller() {
  IRtcEngine* engine = createSorvanRtcEngine();
  void* extended = nullptr;
  require(engine != nullptr && engine->queryInterface(kRtcEngineExId, &extended) == kOk, "cannot make an engine");
  engine_ = static_cast<IRtcEngineEx*>(extended);
  const int result = engine_->initializeEx({.eventHandler = this,
                                            .isExHandler = true,
                                            .vendorKey = "bench",
                                            .configDir = folder_.path(),
                                            .dataDir = folder_.path()});
  require(result == kOk && engine_->enableVideo() == kOk, "cannot start an engine");
}

// Runs before the members go, as the engine was given this object as its handler and folder_ for
// its files.
Caller::~Caller() { engine_->releaseAndWait(); }

std::chrono::nanoseconds Caller::join(uint32_t uid) {
  // A promise gives out its future once, so a second join() throws here.
  auto joined = joined_.get_future();
  const Clock::time_point start = Clock::now();
  require(engine_->joinChannel(nullptr, "bench", nullptr, uid) == kOk, "a join was refused");
  require(joined.wait_for(kPatience) == std::future_status::ready, "a join did not succeed");
  media_ = getStandinControl()->lastEngine();
  return joined.get() - start;
}

void Caller::onJoinChannelSuccess(const char* /*channel*/, uint32_t /*uid*/, int /*elapsed*/) {
  // The clock is read here, so waking the thread in join() is not counted.
  joined_.set_value(Clock::now());
}

}  // namespace sorvan::bench
