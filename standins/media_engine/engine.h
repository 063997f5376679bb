#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "standins/media_engine/audio_engine.h"
#include "standins/media_engine/control.h"
#include "standins/media_engine/devices.h"
#include "standins/media_engine/journal.h"
#include "standins/media_engine/tally.h"
#include "standins/media_engine/video_engine.h"

namespace sorvan::standin {

// The library holds it until release(); a test may hold it longer.
class Engine final : public IChatEngine, public EngineControl {
 public:
  Engine(const char* profile, bool hasThreads);

  void release() override;
  int init(IChatEngineObserver* observer) override;
  int initVideo() override;
  int terminate() override;
  int startCall() override;
  int stopCall() override;
  bool isCalling() override { return isCalling_; }
  int setParameters(const char* json) override;
  IAudioEngine* audioEngine() override;
  IVideoEngine* videoEngine() override;
  int getStatistics(MediaStatistics& statistics) override;
  int setBool(const char* key, bool value) override { return setValue(key, value ? "true" : "false"); }
  int setInt(const char* key, int value) override { return setValue(key, std::to_string(value)); }
  int setString(const char* key, const char* value) override;
  int setObject(const char* key, const char* json) override { return setValue(key, json); }
  int getParameter(const char* key, const char* arguments, IMediaText*& json) override;
  int setChannelProfile(int profile) override;

  std::vector<std::string> calls() const override { return journal_.calls(); }
  void clearCalls() override { journal_.clearCalls(); }
  std::string value(const std::string& key) const override;
  int setValue(const std::string& key, const std::string& json) override;
  MediaCounts counts(MediaKind kind) const override { return tally_.counts(kind); }
  uint32_t fences() const override { return tally_.fences(); }
  std::vector<Delivery> deliveries() const override { return tally_.deliveries(); }
  void keepDeliveries() override { tally_.keepDeliveries(); }
  void setStatistics(const MediaStatistics& statistics) override;
  IChatEngineObserver* observer() const override { return observer_; }
  IAudioTransport* transport() const override { return audio_.transport(); }
  IJitterStatistics* jitterStatistics() const override { return audio_.jitterStatistics(); }
  IVideoListener* videoListener() const override { return video_.listener(); }

  // Whether it has anything running that needs pumping.
  bool pump(uint64_t nowMs);

 private:
  void setCalling(bool calling);

  const bool hasThreads_;
  Journal journal_;
  Tally tally_;
  Devices devices_;
  AudioEngine audio_{journal_, tally_};
  VideoEngine video_{journal_, tally_};
  std::atomic<IChatEngineObserver*> observer_ = nullptr;
  std::atomic<bool> isCalling_ = false;
  bool hasVideo_ = false;

  std::mutex statisticsMutex_;
  std::optional<MediaStatistics> givenStatistics_;
};

}  // namespace sorvan::standin
