#include "tests/soak/weather.h"

#include <utility>

#include "commons/util/format.h"
#include "standins/services/local_service.h"
#include "tests/soak/dice.h"
#include "tests/soak/story.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {
namespace {

using standin::LinkConditions;
using standin::Server;

constexpr standin::ServerCounts kServers{.directories = 2, .relays = 3};
constexpr LinkConditions kWorstLink{
    .lossPercent = 30, .duplicatePercent = 20, .reorderPercent = 20, .delayMs = 400, .jitterMs = 100};
constexpr LinkConditions kDeadLink{.lossPercent = 100};
constexpr uint32_t kRefusal = 1;

}  // namespace

// clear() in the body needs service_, uids_ and dice_, and it draws link seeds, so building a
// Weather already moves the shared dice on.
Weather::Weather(event_engine& loop, std::vector<uint32_t> uids, Dice& dice, Story& story)
    : service_(std::make_unique<standin::LocalService>(loop, kServers)),
      uids_(std::move(uids)),
      dice_(dice),
      story_(story) {
  service_->keepHistory(false);
  // Every link is made now, so that none is taken for the engines' memory later.
  clear();
}

// Defined here because the unique_ptr must see the whole LocalService to delete it, and the header
// only declares that class.
Weather::~Weather() = default;

Settings Weather::settings() const { return service_->settings(); }

void Weather::worsen() {
  // Drawn even when the fault turns out to need no relay, so each roll costs the dice this draw
  // too.
  const uint32_t index = dice_.between(0, kServers.relays - 1);
  standin::Relay& relay = service_->relay(index);
  switch (dice_.between(0, 13)) {
    case 0:
    case 1:
      story_.tell(format("relay %u dies", index));
      relay.goSilent();
      return relay.restart();
    case 2:
      story_.tell("all relays fall silent");
      for (Server& each : service_->relays()) each.goSilent();
      return;
    case 3:
      story_.tell(format("relay %u restarts and refuses everybody", index));
      // Set before the restart, so that the refusal is in force when users come back.
      relay.refuse(kRefusal);
      return relay.restart();
    case 4: return restartRelays();
    case 5:
      story_.tell("the directories fall silent");
      for (int i = 0; i < kServers.directories; ++i) service_->directory(i).goSilent();
      return;
    case 6:
      story_.tell("the directories refuse everybody");
      for (int i = 0; i < kServers.directories; ++i) service_->directory(i).refuse(kRefusal);
      // Scenario::recover() allows 30 s more when this is set, on top of its usual 14 s.
      hasADirectoryRefused_ = true;
      return;
    case 7:
      story_.tell("the ICE, report and recording servers fall silent");
      service_->ice().goSilent();
      service_->report().goSilent();
      return service_->recording().goSilent();
    case 8: return cutOff(dice_.pick(uids_));
    default: return spoilLinks();
  }
}

void Weather::spoilLinks() {
  const auto upTo = [this](uint32_t worst) { return dice_.oneIn(3) ? 0 : dice_.between(0, worst); };
  // Braced initialisers are evaluated from left to right, so these draws keep their order and a
  // seed keeps its links.
  const LinkConditions link{.lossPercent = dice_.oneIn(4) ? kWorstLink.lossPercent : upTo(kWorstLink.lossPercent),
                            .duplicatePercent = upTo(kWorstLink.duplicatePercent),
                            .reorderPercent = upTo(kWorstLink.reorderPercent),
                            .delayMs = upTo(kWorstLink.delayMs),
                            .jitterMs = upTo(kWorstLink.jitterMs)};
  const uint32_t victim = dice_.oneIn(2) ? dice_.pick(uids_) : Server::kEveryone;
  const std::string whose = victim == Server::kEveryone ? "everybody" : std::to_string(victim);
  story_.tell(format("the links of %s lose %u%%, repeat %u%%, reorder %u%% and take %u to %u ms", whose.c_str(),
                     link.lossPercent, link.duplicatePercent, link.reorderPercent, link.delayMs,
                     link.delayMs + link.jitterMs));
  setLinks(link, victim == Server::kEveryone ? uids_ : std::vector{victim});
}

void Weather::cutOff(uint32_t uid) {
  story_.tell(format("the links of %u lose everything", uid));
  setLinks(kDeadLink, {uid});
}

void Weather::reviveARelay() {
  const uint32_t index = dice_.between(0, kServers.relays - 1);
  story_.tell(format("relay %u is well", index));
  service_->relay(index).recover();
}

void Weather::clear() {
  for (Server* server : servers()) server->recover();
  // servers() leaves this one out, because setLinks() gives it no links.
  service_->recording().recover();
  setLinks({}, uids_);
  // Scenario::recover() has to ask for the flag before it calls clear(), or it would miss the
  // longer bound.
  hasADirectoryRefused_ = false;
}

// Scenario::measureHeap() reads the heap straight after this, so whatever the servers still held
// would count as the engines'.
void Weather::emptyServers() {
  service_->recording().failUnanswered();
  settle();
  restartRelays();
}

void Weather::restartRelays() {
  story_.tell("all relays restart");
  for (standin::Relay& relay : service_->relays()) relay.restart();
}

// A server cannot tell whose a stranger's packets are, so those suffer only when everybody does.
void Weather::setLinks(LinkConditions conditions, const std::vector<uint32_t>& uids) {
  const auto seeded = [&] {
    conditions.seed = dice_.any();
    return conditions;
  };
  for (Server* server : servers()) {
    for (const uint32_t uid : uids) server->setLink(seeded(), uid);
    // Compared by value, so the copy of uids_ that spoilLinks() passes still means everybody.
    if (uids == uids_) server->setLink(seeded());
  }
  // The direct path has no uid here, so it changes whoever the victim is: cutting off one user
  // cuts it too.
  service_->ice().setDirectPath(seeded());
}

// The order decides which link gets which seed. With seven servers and three uids, setLinks()
// draws 7 * 4 + 1 = 29 seeds for everybody and 7 + 1 = 8 for one victim.
std::vector<Server*> Weather::servers() {
  std::vector<Server*> all{&service_->ice(), &service_->report()};
  for (Server& relay : service_->relays()) all.push_back(&relay);
  for (int i = 0; i < kServers.directories; ++i) all.push_back(&service_->directory(i));
  return all;
}

}  // namespace sorvan::test
