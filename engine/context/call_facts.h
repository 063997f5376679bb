#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "commons/time/clock.h"

namespace sorvan {

inline constexpr int32_t kCountryUnknown = -1;
inline constexpr int32_t kCountryChina = 1;

// What went before a call, for its session report.
struct LastCallInfo {
  int32_t lastmileQuality = 0;
  int32_t lastmileLoss = 0;
  std::string unterminatedSessionId;
  std::string failedSessionId;
};

// What the components of a call know in common. One of them writes each fact, on the worker thread; those that are
// atomic may be read from any thread.
class CallFacts {
 public:
  const std::string& channelName() const { return channelName_; }
  void setChannelName(std::string name) { channelName_ = std::move(name); }

  // Empty during an echo test.
  const std::string& sessionId() const { return sessionId_; }
  void setSessionId(std::string id) { sessionId_ = std::move(id); }

  // 0 until the directory has answered; so is the uid, unless the application chose one.
  uint32_t cid() const { return cid_; }
  void setCid(uint32_t cid) { cid_ = cid; }
  uint32_t uid() const { return uid_; }
  void setUid(uint32_t uid) { uid_ = uid; }

  // The tick_ms() at which the application asked to join.
  uint64_t joinTime() const { return joinTime_; }
  void setJoinTime(uint64_t tick) { joinTime_ = tick; }

  // The directory's clock in its last answer, and the tick_ms() at which that arrived. They outlast the call.
  uint64_t serverTime() const { return serverTimeTick_ + serverClockOffset_; }
  uint64_t serverTimeTick() const { return serverTimeTick_; }
  void setServerTime(uint64_t serverMs, uint64_t tick) {
    serverTimeTick_ = tick;
    serverClockOffset_ = serverMs - tick;
  }
  // What that clock shows at a tick_ms(), or now. From any thread.
  uint64_t serverTimeAt(uint64_t tick) const { return tick + serverClockOffset_; }
  uint64_t serverTimeNow() const { return serverTimeAt(tick_ms()); }

  // The smallest of the relay sessions' round-trip times, in milliseconds; 0 while unknown.
  uint16_t rtt() const { return rtt_; }
  void setRtt(uint16_t rtt) { rtt_ = rtt; }

  // Whether a relay or the direct path carries the call.
  bool connected() const { return connected_; }
  void setConnected(bool connected) { connected_ = connected; }

  // Whether a remote user has said that it cannot decode the local audio codec.
  bool codecFallback() const { return codecFallback_; }
  void setCodecFallback(bool fallback) { codecFallback_ = fallback; }

  int32_t country() const { return country_; }
  void setCountry(int32_t country) { country_ = country; }

  LastCallInfo& lastCall() { return lastCall_; }
  const LastCallInfo& lastCall() const { return lastCall_; }

 protected:
  // Leaves the server's clock and the last-mile result.
  void resetCallState() {
    channelName_.clear();
    sessionId_.clear();
    cid_ = 0;
    uid_ = 0;
    joinTime_ = 0;
    rtt_ = 0;
    connected_ = false;
    codecFallback_ = false;
    country_ = kCountryUnknown;
    lastCall_.unterminatedSessionId.clear();
    lastCall_.failedSessionId.clear();
  }

 private:
  std::string channelName_;
  std::string sessionId_;
  std::atomic<uint32_t> cid_ = 0;
  std::atomic<uint32_t> uid_ = 0;
  std::atomic<uint64_t> joinTime_ = 0;
  uint64_t serverTimeTick_ = 0;
  std::atomic<uint64_t> serverClockOffset_ = 0;  // one figure, so that no thread sees half an update; it may wrap
  uint16_t rtt_ = 0;
  std::atomic<bool> connected_ = false;
  bool codecFallback_ = false;
  int32_t country_ = kCountryUnknown;
  LastCallInfo lastCall_;
};

}  // namespace sorvan
