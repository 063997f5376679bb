/*
 * Keeps the engine's callbacks as a list of RecordedEvents that a test can search, await or take
 * away. Callbacks change the record through update(), which locks it and wakes whoever waits;
 * queries build a pattern and filter the list with matching(). Without a KeptCurrent, a query sees
 * what has arrived so far. With one, catchUp() first sends a numbered marker the way the events go
 * and waits until it is back. Payloads offered to onEvent() are kept apart, by id.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sorvan/event_handler_ex.h"
#include "tests/support/patience.h"
#include "tests/support/recorded_event.h"

namespace sorvan::test {

// An application's handler that remembers what it was told. It needs the public headers alone, and is thread-safe.
// A query names an event and as many of its leading arguments as matter:
//
//   ASSERT_TRUE(events.waitFor(Event::apiCallExecuted, "rtc.api.join_channel", kOk));
//   EXPECT_EQ(events.count(Event::userJoined, kPeer), 1);
//   EXPECT_EQ(events.last(Event::leaveChannel).stats.userCount, 2);
//   EXPECT_EQ(events.take(), (Events{{Event::userMuteAudio, {kPeer, true}}, {Event::connectionLost}}));
class EventRecorder : public IRtcEngineEventHandlerEx {
 public:
  // While this lives, every query first lets the events already raised through `notification` arrive. So a test on the
  // manual clock needs no waitFor(), and can show that an event was not raised.
  class KeptCurrent {
   public:
    // Recorder and notification must both outlive this object, since the function stored here
    // refers to the notification and the destructor writes to the recorder.
    KeptCurrent(EventRecorder& recorder, auto& notification) : recorder_(recorder) {
      recorder_.raiseMarker_ = [&](int number) { notification.onMediaEngineNotice1107(kMarker.data(), number, 0); };
    }
    // From here on queries raise no marker, so the notification may go away once this has run.
    ~KeptCurrent() { recorder_.raiseMarker_ = nullptr; }

    // The end of a copy would switch the markers off while the original still lives.
    KeptCurrent(const KeptCurrent&) = delete;
    KeptCurrent& operator=(const KeptCurrent&) = delete;

   private:
    EventRecorder& recorder_;
  };

  // Until such an event has been recorded, or `times` of them. False when that takes more than a generous real time.
  [[nodiscard]] bool waitFor(Event event, const auto&... leading) { return waitFor(1, event, leading...); }
  // Raises no marker, but waits in real time for other threads. It counts all matches since the
  // last take(), not just new ones: with one userJoined on record, waiting for one returns at
  // once, and waiting for the next needs `times` = 2.
  [[nodiscard]] bool waitFor(size_t times, Event event, const auto&... leading) {
    const RecordedEvent pattern{event, {Argument(leading)...}};
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return matching(pattern).size() >= times; });
  }

  Events all(Event event, const auto&... leading) {
    // Held until the matches have been copied, so what is returned no longer changes when further
    // events arrive.
    const auto lock = catchUp();
    return matching({event, {Argument(leading)...}});
  }

  // Zero shows that nothing was raised only while a KeptCurrent lives; otherwise the event may
  // still be on its way.
  int count(Event event, const auto&... leading) { return static_cast<int>(all(event, leading...).size()); }

  // Throws, and so fails the test, when there is none.
  RecordedEvent last(Event event, const auto&... leading) {
    const Events found = all(event, leading...);
    if (found.empty()) throw std::out_of_range("no such event was recorded");
    return found.back();
  }

  // Everything so far, in order, which is then forgotten.
  Events take() {
    // One lock spans both steps, so no event can slip in between and be lost. The payloads go too,
    // though only the events are returned: ask payloads() first.
    const auto lock = catchUp();
    payloads_.clear();
    return std::exchange(events_, {});
  }

  // Goes through take(), so that with a KeptCurrent the events under way are dropped as well and
  // do not turn up in the next query.
  void clear() { take(); }

  // What onEvent() was offered under that id; nothing stands for a null payload.
  std::vector<std::optional<std::string>> payloads(int eventId) {
    const auto lock = catchUp();
    // An id that was never offered gives an empty list and no exception.
    return payloads_[eventId];
  }

  bool onEvent(int eventId, std::string* payload) override {
    // A marker may be offered here as well. Were it stored, the queries themselves would add to
    // the payloads.
    if (payload != nullptr && payload->find(kMarker) != std::string::npos) return false;
    update([&] { payloads_[eventId].push_back(payload != nullptr ? std::optional(*payload) : std::nullopt); });
    return false;
  }

  void onJoinChannelSuccess(const char* channel, uint32_t uid, int elapsed) override {
    // Arguments are stored in the order of the callback, and a query compares them from the front.
    // To look for a uid here, it has to name the channel first.
    add({Event::joinChannelSuccess, {channel, uid, elapsed}});
  }
  void onRejoinChannelSuccess(const char* channel, uint32_t uid, int elapsed) override {
    add({Event::rejoinChannelSuccess, {channel, uid, elapsed}});
  }
  void onWarning(int code, const char* text) override { add({Event::warning, {code, text}}); }
  void onError(int code, const char* text) override { add({Event::error, {code, text}}); }
  void onAudioQuality(uint32_t uid, int quality, uint16_t delay, uint16_t lost) override {
    add({Event::audioQuality, {uid, quality, delay, lost}});
  }
  void onAudioVolumeIndication(const AudioVolumeInfo* speakers, unsigned count, int totalVolume) override {
    // One flat list: the total, then uid and volume of each speaker. A total of 120 with 11 at 40
    // and 22 at 90 becomes {120, 11, 40, 22, 90}; without speakers only the total is left.
    RecordedEvent recorded{Event::audioVolumeIndication, {totalVolume}};
    for (unsigned i = 0; i < count; ++i)
      recorded.arguments.insert(recorded.arguments.end(), {speakers[i].uid, speakers[i].volume});
    add(std::move(recorded));
  }
  // The stats lie beside the arguments, so a pattern cannot ask for them; read them from the event
  // that was found.
  void onLeaveChannel(const RtcStats& stats) override { add({Event::leaveChannel, {}, stats}); }
  void onRtcStats(const RtcStats& stats) override { add({Event::rtcStats, {}, stats}); }
  void onMediaEngineNotice1105(const char* text, int a, int b) override {
    add({Event::mediaEngineNotice1105, {text, a, b}});
  }
  void onMediaEngineNotice1107(const char* text, int a, int b) override {
    // With a string_view on one side this compares characters, not addresses, so a marker is known
    // even if its text was copied on the way.
    if (text != kMarker) return add({Event::mediaEngineNotice1107, {text, a, b}});
    // Goes through update() to wake catchUp(), and never enters events_, so take() does not show
    // it.
    update([&] { markersSeen_ = a; });
  }
  void onLastmileQuality(int quality) override { add({Event::lastmileQuality, {quality}}); }
  void onFirstLocalVideoFrame(int width, int height, int elapsed) override {
    add({Event::firstLocalVideoFrame, {width, height, elapsed}});
  }
  void onFirstRemoteVideoDecoded(uint32_t uid, int width, int height, int elapsed) override {
    add({Event::firstRemoteVideoDecoded, {uid, width, height, elapsed}});
  }
  void onFirstRemoteVideoFrame(uint32_t uid, int width, int height, int elapsed) override {
    add({Event::firstRemoteVideoFrame, {uid, width, height, elapsed}});
  }
  void onUserJoined(uint32_t uid, int elapsed) override { add({Event::userJoined, {uid, elapsed}}); }
  void onUserOffline(uint32_t uid, int reason) override { add({Event::userOffline, {uid, reason}}); }
  void onUserMuteAudio(uint32_t uid, bool muted) override { add({Event::userMuteAudio, {uid, muted}}); }
  void onUserMuteVideo(uint32_t uid, bool muted) override { add({Event::userMuteVideo, {uid, muted}}); }
  void onUserEnableVideo(uint32_t uid, bool enabled) override { add({Event::userEnableVideo, {uid, enabled}}); }
  void onApiCallExecuted(const char* api, int result) override { add({Event::apiCallExecuted, {api, result}}); }
  void onLocalVideoStats(const LocalVideoStats& stats) override {
    add({Event::localVideoStats, {stats.sentKbps, stats.sentFrameRate}});
  }
  void onRemoteVideoStats(const RemoteVideoStats& stats) override {
    add({Event::remoteVideoStats,
         {stats.uid, stats.figure1, stats.figure2, stats.figure3, stats.receivedKbps, stats.receivedFrameRate}});
  }
  void onCameraReady() override { add({Event::cameraReady}); }
  void onVideoStopped() override { add({Event::videoStopped}); }
  void onConnectionLost() override { add({Event::connectionLost}); }
  void onConnectionInterrupted() override { add({Event::connectionInterrupted}); }
  void onRecordingServiceStatus(int status) override { add({Event::recordingServiceStatus, {status}}); }
  void onMediaEngineLoadSuccess() override { add({Event::mediaEngineLoadSuccess}); }
  void onMediaEngineStartCallSuccess() override { add({Event::mediaEngineStartCallSuccess}); }
  void onAudioTransportStats(uint32_t uid, uint16_t delay, uint16_t lost) override {
    add({Event::audioTransportStats, {uid, delay, lost}});
  }
  void onVideoTransportStats(uint32_t uid, uint16_t delay, uint16_t lost) override {
    add({Event::videoTransportStats, {uid, delay, lost}});
  }
  void onDataEvent14000(const char* data, int length) override {
    // The length bounds the copy, so zero bytes within the data are kept and none is needed at the
    // end.
    add({Event::dataEvent14000, {std::string(data, length)}});
  }
  void onUnusedEvent34(int level, const char* text, int length) override {
    add({Event::logLine, {level, std::string(text, length)}});
  }
  void onVendorMessage(uint32_t uid, const char* data, int length) override {
    add({Event::vendorMessage, {uid, std::string(data, length)}});
  }

 private:
  // No test may use this text itself: the handlers above would take its event for a marker and
  // leave it out.
  static constexpr std::string_view kMarker = "the recorder's own marker";

  // The change runs under the lock and must not call update() or a query, as the mutex is not
  // recursive. All waiters are woken because each may wait for something else.
  void update(const std::function<void()>& change) {
    const std::lock_guard lock(mutex_);
    change();
    changed_.notify_all();
  }

  void add(RecordedEvent recorded) {
    update([&] { events_.push_back(std::move(recorded)); });
  }

  // The caller must hold mutex_. The matches keep their order of arrival, on which last() relies.
  Events matching(const RecordedEvent& pattern) const {
    Events found;
    std::ranges::copy_if(events_, std::back_inserter(found), [&](const auto& each) { return each.matches(pattern); });
    return found;
  }

  // Events arrive in order, so all that were raised before a marker are here when it is.
  std::unique_lock<std::mutex> catchUp() {
    if (!raiseMarker_) return std::unique_lock(mutex_);
    // Raised before the mutex is taken, because the handler locks it too and might run on this
    // very thread.
    raiseMarker_(++markersRaised_);
    std::unique_lock lock(mutex_);
    // Only the newest number will do. If the marker 3 comes too late and its query throws, its
    // arrival cannot satisfy the next query, which waits for 4.
    if (!changed_.wait_for(lock, kPatience, [this] { return markersSeen_ == markersRaised_; })) {
      throw std::runtime_error("events no longer arrive");
    }
    // Still locked, so that nothing changes between catching up and reading.
    return lock;
  }

  // The test's thread alone uses these two.
  std::function<void(int)> raiseMarker_;
  // Lives in the recorder and not in KeptCurrent, so the numbers go on when one KeptCurrent
  // follows another.
  int markersRaised_ = 0;

  // Guards the events, the payloads and markersSeen_.
  std::mutex mutex_;
  std::condition_variable changed_;
  Events events_;
  std::map<int, std::vector<std::optional<std::string>>> payloads_;
  int markersSeen_ = 0;
};

}  // namespace sorvan::test
