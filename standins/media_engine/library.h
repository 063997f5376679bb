#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "standins/media_engine/control.h"
#include "standins/media_engine/journal.h"
#include "standins/media_engine/video_tap.h"

namespace sorvan::standin {

class Engine;

// What the engines of a process share. It is never destroyed, since their threads may run while the host exits.
class Library final : public LibraryControl {
 public:
  static Library& instance();

  IChatEngine* createEngine(const char* profile);
  void forget(const Engine& engine);
  // 0 unless a test wants this operation to fail.
  int failureOf(std::string_view operation) const;
  void announceWork() const;
  const char* deviceProfile() const { return deviceProfile_; }
  Journal& journal() { return journal_; }
  VideoTap videoTap() const { return videoTap_; }
  void setVideoTap(VideoTap tap) { videoTap_ = tap; }

  void runWithoutThreads(std::function<void()> onBusy) override;
  bool pump(uint64_t nowMs) override;
  std::shared_ptr<EngineControl> lastEngine() const override;
  size_t engineCount() const override { return engines().size(); }
  void fail(const std::string& operation, int result) override;
  void setDeviceProfile(const char* json) override { deviceProfile_ = json; }
  std::vector<std::string> calls() const override { return journal_.calls(); }
  void reset() override;

 private:
  std::vector<std::shared_ptr<Engine>> engines() const;

  Journal journal_;
  std::atomic<const char*> deviceProfile_ = nullptr;
  std::atomic<VideoTap> videoTap_ = nullptr;

  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<Engine>> engines_;
  std::map<std::string, int, std::less<>> failures_;
  std::function<void()> onBusy_;
  bool usesThreads_ = true;
};

}  // namespace sorvan::standin
