#include "tests/soak/scenario.h"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdlib>
#include <map>
#include <utility>

#include "commons/util/format.h"
#include "engine/context/settings.h"
#include "tests/soak/heap.h"
#include "tests/soak/story.h"
#include "tests/support/thread_stack_size.h"

namespace sorvan::test {
namespace {

using standin::MediaCounts;
using standin::MediaKind;
using std::chrono::seconds;

// How long after the end of a fault something may still be wrong. docs/soak.md derives these.
constexpr seconds kRecoveryBound = 14s;
constexpr seconds kDirectoryBackOff = 30s;
constexpr seconds kIceServerTimeout = 35s;
constexpr seconds kDirectPathTimeout = 31s;

// A call has recovered when nothing was wrong for this long.
constexpr seconds kSteady = 3s;
// A relay session keeps one last audio sequence for all senders. While those of two are close it sees gaps that are
// none, and is sent up to this many packets of a sender again.
constexpr uint32_t kAudioRepeats = 48;
// Long enough to fill the senders' caches.
constexpr seconds kRestBeforeMeasuring = 25s;
constexpr int64_t kHeapTolerancePercent = 10;

constexpr size_t kParticipants = 3;
constexpr std::array<uint32_t, kParticipants> kUids = {11, 22, 33};

// Consecutive seeds go through all combinations.
Role roleOfAll(uint32_t seed) {
  constexpr CallKind kKinds[] = {CallKind::communication, CallKind::live, CallKind::direct};
  const CallKind kind = kKinds[seed % std::size(kKinds)];
  return {.kind = kind, .hasVideo = kind == CallKind::direct || seed % 5 != 0, .isEncrypted = seed % 2 == 0};
}

std::array<Role, kParticipants> castOf(uint32_t seed) {
  Role alice = roleOfAll(seed), bob = alice, carol = alice;
  alice.name = "alice";
  alice.stays = true;
  bob.name = "bob";
  bob.sendsTwoStreams = true;
  carol.name = "carol";
  carol.isAudience = carol.kind == CallKind::live;
  // A direct path is for two.
  if (carol.kind == CallKind::direct) carol.home = kAnnex;

  std::array cast{alice, bob, carol};
  for (size_t i = 0; i < kParticipants; ++i) cast[i].uid = kUids[i];
  return cast;
}

bool hears(const Participant& listener, const Participant& other) {
  return &listener != &other && listener.channel() == other.channel();
}

}  // namespace

Scenario::Scenario(uint32_t seed, Story& story)
    : story_(story),
      dice_(seed),
      weather_(loop_, {kUids.begin(), kUids.end()}, dice_, story),
      heapWithoutEngines_(heapInUse()) {
  for (const Role& role : castOf(seed)) participants_.emplace_back(role, weather_.settings(), dice_, story);
}

std::string Scenario::describe(uint32_t seed) {
  const Role role = roleOfAll(seed);
  const char* kind = role.kind == CallKind::live ? "live" : role.kind == CallKind::direct ? "direct" : "communication";
  return format("%s, %s%s", kind, role.hasVideo ? "video" : "audio", role.isEncrypted ? ", encrypted" : "");
}

std::string Scenario::run(seconds length) {
  // An engine that cannot start its packet threads decrypts on the worker, and then a seed replays exactly.
  const ThreadStackSize noMoreThreads(ThreadStackSize::kImpossible);

  recover();
  troubleUntil(length / 6);
  const int64_t early = measureHeap();
  troubleUntil(length);
  const int64_t late = measureHeap();

  const std::string heap = format("heap %" PRId64 " then %" PRId64 " bytes (%+.1f%%)", early, late,
                                  100.0 * static_cast<double>(late - early) / static_cast<double>(early));
  if (std::abs(late - early) * 100 > early * kHeapTolerancePercent) throw Failure(heap);

  uint64_t verified = 0;
  for (const Participant& each : participants_) verified += each.total(&MediaCounts::verified);
  return format("%d recoveries, the slowest in %d s; %" PRIu64 " packets verified; %s", recoveries_,
                static_cast<int>(slowestRecovery_.count()), verified, heap.c_str());
}

void Scenario::troubleUntil(seconds end) {
  while (story_.elapsed() < end) {
    // Some trouble is over before any time-out, and some outlasts them all.
    const seconds duration(dice_.between(1, dice_.oneIn(4) ? 90 : 20));
    const seconds over = std::min(story_.elapsed() + duration, end);
    const uint32_t secondsBetweenTroubles = dice_.between(1, 8);
    giveTheFloorTo(&dice_.pick(participants_));
    weather_.worsen();
    for (; story_.elapsed() < over; passASecond()) {
      if (dice_.oneIn(secondsBetweenTroubles)) makeTrouble();
    }
    recover();
    expectPeace(seconds(dice_.between(0, 40)));
  }
}

void Scenario::makeTrouble() {
  // Off the beat of the engines' timers, and at times in the middle of what the last step began.
  const auto pause = [this] { advance(std::chrono::milliseconds(dice_.oneIn(2) ? 0 : dice_.between(1, 200))); };
  do {
    Participant& somebody = dice_.pick(participants_);
    switch (dice_.between(0, 15)) {
      case 0:
      case 1:
      case 2: weather_.worsen(); break;
      case 3: weather_.reviveARelay(); break;
      case 4:
      case 5: somebody.changeNetwork(); break;
      case 6:
        if (dice_.oneIn(2)) weather_.cutOff(somebody.role().uid);
        somebody.loseNetwork();
        break;
      case 7: giveTheFloorTo(&somebody); break;
      default: somebody.meddle(dice_.pick(participants_));
    }
    pause();
  } while (dice_.oneIn(2));
}

void Scenario::recover() {
  bound_ = kRecoveryBound;
  if (weather_.hasADirectoryRefused()) bound_ += kDirectoryBackOff;
  if (isDirect()) bound_ += kIceServerTimeout + kDirectPathTimeout;

  story_.tell("all is well again");
  weather_.clear();
  for (Participant& each : participants_) each.behave();
  wellSince_ = story_.elapsed();
  awaitRecovery();
  ++recoveries_;
}

void Scenario::awaitRecovery() {
  giveTheFloorTo(nullptr);
  for (seconds flawless = 0s; flawless < kSteady;) {
    std::string fault = faultOfNextSecond();
    if (fault.empty() && ++flawless == kSteady) fault = faultInWhatApplicationsKnow();
    if (fault.empty()) continue;
    flawless = 0s;
    tolerate(fault);
  }
  story_.tell("the call has recovered");
}

void Scenario::tolerate(const std::string& fault) {
  const seconds since = story_.elapsed() - wellSince_;
  if (since > bound_) throw Failure(format("%d s after the trouble, ", static_cast<int>(since.count())) + fault);
  slowestRecovery_ = std::max(slowestRecovery_, since);
}

void Scenario::expectPeace(seconds duration) {
  giveTheFloorTo(&dice_.pick(participants_));
  if (dice_.oneIn(2)) {
    for (Participant& each : participants_) each.setSpeaking(false);
  }
  for (; duration > 0s; --duration) {
    const std::string fault = faultOfNextSecond();
    if (fault.empty()) continue;
    // The relay stands in while a direct path is set up again, and the change-over can fail once more.
    if (!isDirect()) throw Failure("for no reason, " + fault);
    tolerate(fault);
    return awaitRecovery();
  }
}

// The engines are measured in the same state each time, and the stand-ins have been made to forget what they hold.
int64_t Scenario::measureHeap() {
  for (Participant& each : participants_) each.startAfresh();
  recover();
  advance(kRestBeforeMeasuring);
  for (Participant& each : participants_) each.listen();
  weather_.emptyServers();
  const int64_t bytes = heapInUse() - heapWithoutEngines_;
  story_.tell(format("the engines hold %" PRId64 " bytes", bytes));
  recover();
  return bytes;
}

void Scenario::passASecond() {
  advance(1s);
  for (Participant& each : participants_) {
    each.watchLink();
    if (each.total(&MediaCounts::corrupt) != 0) throw Failure(format("%s got a corrupt payload", each.role().name));
  }
}

// Over clean links everybody gets each packet of the others in the channel, and nothing else.
std::string Scenario::faultOfNextSecond() {
  constexpr MediaKind kKinds[] = {MediaKind::audio, MediaKind::video};
  std::map<std::pair<const Participant*, MediaKind>, MediaCounts> before;
  for (const Participant& each : participants_) {
    for (const MediaKind kind : kKinds) before[{&each, kind}] = each.counts(kind);
  }
  passASecond();

  for (const MediaKind kind : kKinds) {
    const char* medium = kind == MediaKind::audio ? "audio" : "video";
    const auto since = [&](const Participant& whose, uint32_t MediaCounts::*count) {
      return whose.counts(kind).*count - before[{&whose, kind}].*count;
    };
    for (const Participant& each : participants_) {
      if (each.shouldSend(kind) && since(each, &MediaCounts::sent) == 0) {
        return format("%s sends no %s", each.role().name, medium);
      }
      uint32_t due = 0;
      for (const Participant& other : participants_) {
        if (hears(each, other) && other.shouldSend(kind)) due += since(other, &MediaCounts::sent);
      }
      const uint32_t repeats = kind == MediaKind::audio && due > 0 ? kAudioRepeats : 0;
      if (const uint32_t got = since(each, &MediaCounts::verified); got < due || got > due + repeats) {
        return format("%s got %u %s packets in a second in which %u were sent", each.role().name, got, medium, due);
      }
    }
  }
  return {};
}

std::string Scenario::faultInWhatApplicationsKnow() {
  for (Participant& each : participants_) {
    each.listen();
    const char* name = each.role().name;
    if (!each.complaint().empty()) throw Failure(each.complaint());
    if (!each.believesItIsJoined()) return format("%s has not been told that it is joined", name);
    for (const Participant& other : participants_) {
      const bool isListed = each.believesPresent(other.role().uid);
      // An audience is noticed only while it happens to send something.
      if (isListed == hears(each, other) || (other.role().isAudience && !isListed)) continue;
      return format("%s believes that %s is %s", name, other.role().name, isListed ? "there" : "away");
    }
  }
  return {};
}

// Null lets everybody speak. One speaker at a time is lifelike, and a third of the work.
void Scenario::giveTheFloorTo(const Participant* speaker) {
  for (Participant& each : participants_) each.setSpeaking(speaker == nullptr || speaker == &each);
}

}  // namespace sorvan::test
