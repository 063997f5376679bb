#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "sorvan/sorvan.h"
#include "standins/demo/options.h"
#include "standins/demo/timeline.h"
#include "standins/media_engine/control.h"

namespace sorvan::standin {

inline constexpr char kDemoChannel[] = "lobby";

struct Person {
  const char* name;
  uint32_t uid;
};

inline constexpr Person kAlice{"Alice", 11};
inline constexpr Person kBob{"Bob", 22};

// One participant's packets so far.
struct Traffic {
  MediaCounts audio;
  MediaCounts video;
  MediaCounts messages;
};

// An engine of the built library, which tells its events on the timeline. What the engine refuses is thrown.
class Participant : private IRtcEngineEventHandlerEx {
 public:
  Participant(Person person, const std::string& folder, const Timeline& timeline);
  ~Participant() override;

  Participant(const Participant&) = delete;
  Participant& operator=(const Participant&) = delete;

  void join(const Options& options);
  void leave();
  // Starts or stops the stand-in's microphone and camera. Muting would not do: what it drops still counts as sent.
  void setTalking(bool talking);
  void sendMessage();

  bool isInChannel() const { return isInChannel_; }
  bool hasCompany() const { return hasCompany_; }
  // Only during the call, since the media library's counts end with it.
  Traffic traffic() const;

 private:
  void onJoinChannelSuccess(const char* channel, uint32_t uid, int elapsed) override;
  void onLeaveChannel(const RtcStats& stats) override;
  void onUserJoined(uint32_t uid, int elapsed) override;
  void onUserOffline(uint32_t uid, int reason) override;
  void onFirstRemoteVideoDecoded(uint32_t uid, int width, int height, int elapsed) override;
  void onAudioQuality(uint32_t uid, int quality, uint16_t delay, uint16_t lost) override;
  void onRtcStats(const RtcStats& stats) override;
  void onVendorMessage(uint32_t uid, const char* data, int length) override;
  void onConnectionInterrupted() override;
  void onRejoinChannelSuccess(const char* channel, uint32_t uid, int elapsed) override;
  void onError(int code, const char* text) override;

  void tell(const std::string& what) const { timeline_.tell(person_.name, what); }
  uint32_t count(const char* key) const;

  const Person person_;
  const Timeline& timeline_;
  IRtcEngineEx* engine_ = nullptr;
  IRtcEngineParameter* parameters_ = nullptr;
  std::atomic<bool> isInChannel_ = false;
  std::atomic<bool> hasCompany_ = false;
  uint32_t messagesSent_ = 0;
  std::atomic<uint32_t> messagesReceived_ = 0;
  std::atomic<uint32_t> messagesCorrupt_ = 0;
  int audioQuality_ = kQualityUnknown;  // as last told
};

}  // namespace sorvan::standin
