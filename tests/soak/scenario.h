#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <stdexcept>
#include <string>

#include "tests/soak/dice.h"
#include "tests/soak/participant.h"
#include "tests/soak/weather.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {

// Three participants in a call that is troubled and left in peace by turns. The seed decides everything.
class Scenario {
 public:
  struct Failure : std::runtime_error {
    using runtime_error::runtime_error;
  };

  Scenario(uint32_t seed, Story& story);

  // The kind of call, in words.
  static std::string describe(uint32_t seed);

  // Returns the figures as a line of text, or throws a Failure.
  std::string run(std::chrono::seconds length);

 private:
  void troubleUntil(std::chrono::seconds end);
  void makeTrouble();
  void recover();
  void awaitRecovery();
  // Until the bound has passed.
  void tolerate(const std::string& fault);
  int64_t measureHeap();

  void passASecond();
  // These two give an empty text when there is none.
  std::string faultOfNextSecond();
  std::string faultInWhatApplicationsKnow();
  void expectPeace(std::chrono::seconds duration);

  bool isDirect() const { return participants_.front().role().kind == CallKind::direct; }
  void giveTheFloorTo(const Participant* speaker);

  Story& story_;
  Dice dice_;
  TestLoop loop_;
  Weather weather_;
  const int64_t heapWithoutEngines_;
  std::deque<Participant> participants_;
  std::chrono::seconds wellSince_{0};
  std::chrono::seconds bound_{0};
  int recoveries_ = 0;
  std::chrono::seconds slowestRecovery_{0};
};

}  // namespace sorvan::test
