#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>

#include "sorvan/sorvan.h"
#include "standins/media_engine/control.h"
#include "tests/support/temp_folder.h"

namespace sorvan::bench {

// An application of the built library, with one engine that has video enabled and all else at its default.
class Caller : private IRtcEngineEventHandlerEx {
 public:
  Caller();
  ~Caller() override;

  Caller(const Caller&) = delete;
  Caller& operator=(const Caller&) = delete;

  // Once only. Gives the time from joinChannel() to its success event.
  std::chrono::nanoseconds join(uint32_t uid);

  // After the join.
  standin::EngineControl& media() const { return *media_; }

 private:
  using Clock = std::chrono::steady_clock;

  void onJoinChannelSuccess(const char* channel, uint32_t uid, int elapsed) override;

  test::TempFolder folder_;
  std::promise<Clock::time_point> joined_;
  IRtcEngineEx* engine_ = nullptr;
  std::shared_ptr<standin::EngineControl> media_;
};

}  // namespace sorvan::bench
