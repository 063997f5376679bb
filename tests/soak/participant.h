#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "commons/signal/has_slots.h"
#include "standins/media_engine/control.h"

namespace sorvan {
struct Settings;
}

namespace sorvan::test {

class Dice;
class Story;
class TestEngine;

inline constexpr char kLobby[] = "lobby";
inline constexpr char kAnnex[] = "annex";

enum class CallKind { communication, live, direct };

// How a participant's application sets its engine up.
struct Role {
  const char* name;
  uint32_t uid;
  CallKind kind;
  bool hasVideo;
  bool isEncrypted;
  bool isAudience = false;
  bool sendsTwoStreams = false;
  // Never leaves, so that there is one call that lasts the whole time.
  bool stays = false;
  // The channel that it is in most of the time.
  const char* home = kLobby;
};

// An engine, and an application that cannot leave it alone.
class Participant : public sigslot::has_slots {
 public:
  Participant(const Role& role, const Settings& settings, Dice& dice, Story& story);
  ~Participant();

  const Role& role() const { return role_; }
  const std::string& channel() const { return channel_; }

  // One API call or a few, sensible or not.
  void meddle(const Participant& other);
  void changeNetwork();
  void loseNetwork();
  // Joins unless it has, and undoes whatever of the above is in the way of media.
  void behave();

  // Unless it stays: leaves, and joins its home channel.
  void startAfresh();

  void setSpeaking(bool speaking);
  bool shouldSend(standin::MediaKind kind) const;
  // Of this call. A frame that is sent in two streams counts once.
  standin::MediaCounts counts(standin::MediaKind kind) const;
  // Of all calls.
  uint64_t total(uint32_t standin::MediaCounts::*count) const;

  // Tells the story of the engine's link, when that has changed.
  void watchLink();
  // Lets the application hear its events.
  void listen();
  bool believesItIsJoined() const { return isJoined_; }
  bool believesPresent(uint32_t uid) const { return roster_.contains(uid); }
  // The first event that made no sense; empty while there is none.
  const std::string& complaint() const { return complaint_; }

 private:
  void tell(const std::string& what);
  void set(const std::string& key, const std::string& value);
  void setForNow(const std::string& key, const std::string& value, const std::string& usual);
  void meddleWithMedia(uint32_t other);
  void meddleWithTheRest(uint32_t other);
  void meddleWhileOut();
  void join(const std::string& channel);
  void comeBack();
  void leave();
  void onUserOffline(uint32_t uid, int32_t reason);

  const Role role_;
  Dice& dice_;
  Story& story_;
  std::unique_ptr<TestEngine> engine_;
  std::shared_ptr<standin::EngineControl> media_;  // null outside a call
  standin::MediaCounts earlierCalls_;
  std::string channel_;
  std::vector<std::pair<std::string, std::string>> toUndo_;
  bool hasNetwork_ = true;
  bool isSpeaking_ = true;
  bool hadLink_ = false;

  bool isJoined_ = false;
  std::set<uint32_t> roster_;
  std::string complaint_;
};

}  // namespace sorvan::test
