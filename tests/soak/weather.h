#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "standins/services/lossy_link.h"

namespace sorvan {
struct Settings;
}
namespace sorvan::standin {
class LocalService;
class Server;
}  // namespace sorvan::standin

namespace sorvan::test {

class Dice;
class Story;

// The servers, the ways to them, and all that goes wrong with either.
class Weather {
 public:
  Weather(event_engine& loop, std::vector<uint32_t> uids, Dice& dice, Story& story);
  ~Weather();

  Settings settings() const;

  // One more fault, on top of those that last.
  void worsen();
  void cutOff(uint32_t uid);
  void reviveARelay();
  // Ends every fault. What is under way still arrives late.
  void clear();
  bool hasADirectoryRefused() const { return hasADirectoryRefused_; }

  // The servers let go of all that they hold: users, media and requests.
  void emptyServers();

 private:
  void restartRelays();
  void spoilLinks();
  void setLinks(standin::LinkConditions conditions, const std::vector<uint32_t>& uids);
  std::vector<standin::Server*> servers();

  std::unique_ptr<standin::LocalService> service_;
  const std::vector<uint32_t> uids_;
  Dice& dice_;
  Story& story_;
  bool hasADirectoryRefused_ = false;
};

}  // namespace sorvan::test
