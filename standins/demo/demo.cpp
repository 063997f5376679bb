#include "standins/demo/demo.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace sorvan::standin {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kTalk = 10s;
constexpr auto kMessageInterval = 50ms;
constexpr auto kPatience = 20s;
// For the packets that are still under way when the talk ends, and for their retransmissions.
constexpr auto kLateArrivals = 2s;

bool await(const auto& condition, Clock::duration limit = kPatience) {
  constexpr auto kBetweenLooks = 20ms;
  for (const auto deadline = Clock::now() + limit; Clock::now() < deadline;) {
    std::this_thread::sleep_for(kBetweenLooks);
    if (condition()) return true;
  }
  return false;
}

int run(char** command) {
  pid_t child = 0;
  if (const int error = posix_spawnp(&child, *command, nullptr, nullptr, command, environ); error != 0) {
    throw std::system_error(error, std::generic_category(), *command);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : EXIT_FAILURE;
}

}  // namespace

Demo::Demo(Options options, std::string folder) : options_(std::move(options)), folder_(std::move(folder)) {
  service_.visit([this](LocalService& service) {
    for (Relay& relay : service.relays()) relay.setLink(Direction::toClient, {.lossPercent = options_.lossPercent});
  });
}

int Demo::showCall() {
  std::printf("Sorvan RTC %s: Alice calls Bob on loopback, with the stand-in media library and servers.\n\n",
              getSorvanRtcEngineVersion(nullptr));
  Participant alice(kAlice, folder_, timeline_);
  Participant bob(kBob, folder_, timeline_);

  // They talk only while both are there, so that every packet sent has a receiver and the counts must agree.
  for (Participant* participant : {&alice, &bob}) {
    participant->setTalking(false);
    participant->join(options_);
  }
  if (!await([&] { return alice.isInChannel() && bob.isInChannel(); })) throw std::runtime_error("no join succeeded");

  Outcome outcome;
  talk(alice, bob, outcome);
  const auto countsAgree = [&] {
    outcome.alice = alice.traffic();
    outcome.bob = bob.traffic();
    return outcome.hasEverythingArrived();
  };
  await(countsAgree, kLateArrivals);
  outcome.atRelays += service_.visit(takeRelayView);

  alice.leave();
  await([&] { return !alice.isInChannel() && !bob.hasCompany(); }, kLateArrivals);
  bob.leave();
  await([&] { return !bob.isInChannel(); });
  return showOutcome(outcome, options_) ? EXIT_SUCCESS : EXIT_FAILURE;
}

void Demo::talk(Participant& alice, Participant& bob, Outcome& outcome) {
  alice.setTalking(true);
  bob.setTalking(true);
  for (auto talked = 0s; talked < kTalk; ++talked) {
    for (int message = 0; message < 1s / kMessageInterval; ++message) {
      alice.sendMessage();
      bob.sendMessage();
      std::this_thread::sleep_for(kMessageInterval);
    }
    watchRelays(outcome);
  }
  alice.setTalking(false);
  bob.setTalking(false);
}

void Demo::watchRelays(Outcome& outcome) {
  const RelayView seen = service_.visit(takeRelayView);
  outcome.atRelays += seen;
  outcome.atRelaysInLastSecond = seen;

  const char* route = "carries audio, video and messages";
  if (seen.video == 0 && seen.messages == 0) route = "carries audio alone: video and messages pass it by";
  if (seen.audio > 0 && std::exchange(route_, route) != route) timeline_.tell("relay", route);
}

int Demo::serveCommand() {
  service_.visit([](LocalService& service) { service.keepHistory(false); });
  Participant bob(kBob, folder_, timeline_);
  bob.join(options_);
  if (!await([&] { return bob.isInChannel(); })) throw std::runtime_error("Bob never got into the channel");
  return run(options_.command);
}

}  // namespace sorvan::standin
