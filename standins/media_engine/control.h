// What tests and benchmarks can do to the stand-in media library beyond the contract. For any thread.
#pragma once

#include <dlfcn.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sorvan/media/media_library.h"
#include "standins/media_engine/keys.h"

namespace sorvan::standin {

// Every payload begins with this, in the clear.
inline constexpr std::string_view kPayloadMarker = "STANDIN!";

// A delivery of this is no packet, and is only counted. Sent behind others, it tells that a thread is through with
// them.
inline constexpr std::string_view kFence = "STANDIN FENCE";

enum class MediaKind : uint8_t { audio, video, rtcp };

struct MediaCounts {
  uint32_t sent = 0;
  uint32_t received = 0;
  uint32_t verified = 0;
  uint32_t corrupt = 0;
};

// A packet that the library was given.
struct Delivery {
  MediaKind kind = MediaKind::audio;
  uint32_t uid = 0;
  std::string payload;
  uint32_t info = 0;       // audio's, or the video's frame number
  uint16_t sequence = 0;   // audio only
  VideoFramePacket video;  // without its `data`
};

// One engine. It can still be asked after the engine was released.
class EngineControl {
 public:
  // The latest operations, oldest first, as in "setResolution(640, 360)" or "che.video.local.send(true)".
  // Deliveries and questions are not among them.
  virtual std::vector<std::string> calls() const = 0;
  virtual void clearCalls() = 0;

  // A "che." key's JSON text; empty when it has none.
  virtual std::string value(const std::string& key) const = 0;
  virtual int setValue(const std::string& key, const std::string& json) = 0;

  virtual MediaCounts counts(MediaKind kind) const = 0;
  virtual uint32_t fences() const = 0;
  // Only those since keepDeliveries().
  virtual std::vector<Delivery> deliveries() const = 0;
  virtual void keepDeliveries() = 0;

  // The answer to getStatistics() from now on.
  virtual void setStatistics(const MediaStatistics& statistics) = 0;

  // For raising any callback by hand, until the engine is terminated. Null until the engine was given them.
  virtual IChatEngineObserver* observer() const = 0;
  virtual IAudioTransport* transport() const = 0;
  virtual IJitterStatistics* jitterStatistics() const = 0;
  virtual IVideoListener* videoListener() const = 0;

 protected:
  ~EngineControl() = default;
};

class LibraryControl {
 public:
  // Engines made from now on have no threads: pump() does their work. `onBusy` is called when one may have got some.
  virtual void runWithoutThreads(std::function<void()> onBusy) = 0;
  // Does what is due by `nowMs`. False when no such engine has anything running.
  virtual bool pump(uint64_t nowMs) = 0;

  // The newest engine that is not released, or null.
  virtual std::shared_ptr<EngineControl> lastEngine() const = 0;
  virtual size_t engineCount() const = 0;

  // From now on this operation, such as "startCapture", or the setting of this key does nothing and gives `result`
  // (null, where it gives a pointer), in every engine. 0 mends it.
  virtual void fail(const std::string& operation, int result) = 0;
  // The answer of findChatEngineProfile(), which is null at first. `json` stays valid for good.
  virtual void setDeviceProfile(const char* json) = 0;
  // Like EngineControl::calls(), of the view functions and the render factory. Pointers show as decimal numbers.
  virtual std::vector<std::string> calls() const = 0;

  // Undoes all of the above.
  virtual void reset() = 0;

 protected:
  ~LibraryControl() = default;
};

}  // namespace sorvan::standin

SORVAN_MEDIA_EXPORT sorvan::standin::LibraryControl* getStandinControl();

namespace sorvan::standin {

// Null in a program that is not linked against the stand-in.
inline LibraryControl* findLibraryControl() {
  auto* get = reinterpret_cast<decltype(getStandinControl)*>(dlsym(RTLD_DEFAULT, "getStandinControl"));
  return get ? get() : nullptr;
}

}  // namespace sorvan::standin
