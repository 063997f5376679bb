#include "media/bridge/chat_engine.h"

#include <string>
#include <utility>

#include "commons/time/elapsed.h"
#include "commons/util/c_string.h"
#include "commons/util/format.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "engine/context/loop_priorities.h"
#include "media/bridge/chat_engine_library.h"
#include "media/call/peer_manager.h"
#include "media/packets/receive_stat_data.h"
#include "report/reporter/call_reporter.h"
#include "sorvan/event_id.h"
#include "sorvan/media/media_library.h"

namespace sorvan {
namespace {

constexpr uint64_t kSendStallMs = 2000;
constexpr uint64_t kRecentVideoMs = 25000;

}  // namespace

std::unique_ptr<MediaEngine> createMediaEngine(CallContext& context) { return std::make_unique<ChatEngine>(context); }

ChatEngine::ChatEngine(CallContext& context)
    : context_(context),
      eventLane_(context, route_, kMediaEventPriority, "RtcAudioThread"),
      videoLane_(context, route_, kVideoPriority, "RtcVideoThread"),
      parameters_(context.context().getParameterRegistry()) {
  connectSignals();
  if (initialize() == kOk) {
    context_.notification().onMediaEngineEvent(kEventMediaEngineLoadSuccess, "load chat engine success");
  } else {
    context_.notification().onError(kErrLoadMediaEngine, "load chat engine error");
  }
}

ChatEngine::~ChatEngine() {
  if (!library_) return;
  log(LogLevel::info, "[che] chat engine destroying");
  stopCall();
  library_->terminate();
  library_->release();
  log(LogLevel::info, "[che] chat engine destroyed");
}

void ChatEngine::connectSignals() {
  CallSignals& signals = context_.signals();
  signals.linkJoined.connect(this, &ChatEngine::onJoined);
  signals.leaveChannel.connect(this, &ChatEngine::onLeave);
  signals.userOffline.connect(this, &ChatEngine::onUserOffline);
  signals.videoEnabled.connect(this, &ChatEngine::onVideoEnabled);
  signals.audioReceiveStat.connect(this, &ChatEngine::onAudioReceiveStat);
  signals.collectQueueStats.connect(this, &ChatEngine::onCollectQueueStats);
  signals.collectTaskStats.connect(this, &ChatEngine::onCollectTaskStats);
}

int ChatEngine::initialize() {
  if (!eventLane_.isValid() || !videoLane_.isValid()) return -kErrFailed;
  if (const int result = createLibraryEngine(); result != kOk) return result;
  video_.attach(*library_);
  parameters_.attach(*library_);
  if (library_->init(&observer_) != kOk) return -kErrFailed;

  const int32_t profile = context_.parameters().session.channelProfile.value();
  if (profile >= kChannelProfileFree && profile <= kChannelProfileAudience) library_->setChannelProfile(profile);
  audio_.attach(*library_);
  if (context_.parameters().video.enabled.value()) {
    if (const int result = video_.bringUp(); result != kOk) return result;
  } else {
    beganWithoutVideo_ = true;
  }
  parameters_.applyPending();
  log(LogLevel::info, "[che] chat engine initialized");
  return kOk;
}

int ChatEngine::createLibraryEngine() {
  if (!ChatEngineLibrary::load()) {
    log(LogLevel::error, "[che] cannot load chat engine!");
    return -kErrNotInitialized;
  }
  const std::string profile = context_.context().getProfile().toString();
  void* const libraryContext = nullptr;
  log(LogLevel::info, "[che] create chat engine, ctx:%p profile:%p", libraryContext,
      static_cast<const void*>(profile.c_str()));
  library_ = ChatEngineLibrary::createChatEngine(profile.c_str(), libraryContext);
  return library_ ? kOk : -kErrNotInitialized;
}

void ChatEngine::attachCall(LocalMediaSink& sink, std::shared_ptr<IPacketObserverFilter> stage) {
  video_.listener().resetSequences();
  route_.open(sink, std::move(stage));
}

void ChatEngine::onJoined(int32_t /*linkId*/) {
  const bool isCalling = library_ && library_->isCalling();
  log(LogLevel::debug, "[che] isCalling res:%s****", bool_text(isCalling));
  if (!isCalling && startCall() != kOk) log(LogLevel::error, "[che] error calling startCall()");
}

int ChatEngine::startCall() {
  if (!library_) return -kErrNotInitialized;
  log(LogLevel::info, "[che] start call begins");
  const uint64_t begin = tick_ms();

  int result = library_->startCall();
  const bool isRunning = result == kOk;  // even if the camera fails
  if (isRunning) {
    if (context_.isPacketProcessingEnabled()) log(LogLevel::debug, "packet encryption is ON");
    eventLane_.startThread();
    context_.notification().onMediaEngineEvent(kEventMediaEngineStartCallSuccess, "start call success");
    if (context_.parameters().video.enabled.value()) {
      if (std::exchange(beganWithoutVideo_, false)) video_.bringUp();
      if (video_.isUp()) result = video_.start();
    }
    sendStallTimer_ = context_.context().eventEngine().create_timer([this] { onSendStallTimer(); }, kSendStallMs);
  } else {
    context_.notification().onError(kErrStartCall, "start call error");
  }
  restartHandOvers(isRunning ? tick_ms() : 0);
  log(LogLevel::info, "[che] start call returns %d, elapsed %d", result, ms_since(begin));
  if (isRunning) applyAudioParameters();
  return result;
}

void ChatEngine::applyAudioParameters() {
  const AudioParameters& audio = context_.parameters().audio;
  const std::string& codec = audio.codec.value();
  audio_.setOptions({.codec = codec.empty() ? nullptr : codec.c_str(),
                     .dtx = audio.dtx.value(),
                     .framesPerPacket = audio.framesPerPacket.value(),
                     .interleavesPerPacket = audio.interleavesPerPacket.value(),
                     .minPlayoutDelayMs = audio.minPlayoutDelay.value(),
                     .maxPlayoutDelayMs = audio.maxPlayoutDelay.value()});
}

void ChatEngine::stopCall() {
  if (context_.parameters().video.preview.value()) {
    video_.stopRemote();
  } else {
    video_.stop();
  }
  if (!library_) return;

  restartHandOvers(0);
  sendStallTimer_.reset();
  log(LogLevel::info, "[che] stopCall begins");
  const uint64_t begin = tick_ms();
  const int result = library_->stopCall();
  eventLane_.clearQueue();
  eventLane_.stopThread();
  log(LogLevel::info, "[che] stop call returns %d, elapsed %d", result, ms_since(begin));
  library_->setBool(media_key::kLocalSend, true);
}

void ChatEngine::restartHandOvers(uint64_t tick) {
  audio_.handOvers().restart(tick);
  video_.listener().handOvers().restart(tick);
}

void ChatEngine::onVideoEnabled(bool enabled) {
  if (!enabled) {
    video_.stop();
  } else if (video_.bringUp() == kOk) {
    video_.start();
  }
}

int ChatEngine::filter(audio_packet_t& packet) {
  audio_.deliver(packet);
  return kPassPacket;
}

int ChatEngine::filter(video_packet_t& packet) {
  video_.deliver(packet);
  return kPassPacket;
}

int ChatEngine::getStatistics(MediaStatistics& statistics) {
  return library_ ? library_->getStatistics(statistics) : -kErrNotInitialized;
}

void ChatEngine::onAudioReceiveStat(uint32_t uid, const simple_receive_stat_data& stat) {
  if (!library_) return;
  const PeerManager* peers = context_.peerManager();
  const uint64_t lastVideo = peers ? peers->getLastVideoReceive() : 0;
  const bool videoReceived = lastVideo != 0 && tick_ms() - lastVideo < kRecentVideoMs;
  const std::string hint = format(R"({"audioEngine":{"jitterInfo":{"jitter":%d, "uid":%u, "videoReceived":%s}}})",
                                  stat.j95, uid, bool_text(videoReceived));
  library_->setParameters(hint.c_str());
}

void ChatEngine::onCollectQueueStats(perf_counter_data& total) {
  eventLane_.addQueueStats(total);
  videoLane_.addQueueStats(total);

  CallReporter* reporter = context_.reporter();
  if (!reporter) return;
  reporter->setCounter(Counter::maxAudioHandOverGapMs, audio_.handOvers().takeLargestGapMs());
  if (context_.parameters().video.enabled.value()) {
    reporter->setCounter(Counter::maxVideoHandOverGapMs, video_.listener().handOvers().takeLargestGapMs());
  }
}

void ChatEngine::onCollectTaskStats(perf_counter_data& total) {
  eventLane_.addThreadStats(total);
  videoLane_.addThreadStats(total);
}

void ChatEngine::onSendStallTimer() {
  const bool shouldBeSending = context_.connected() && !context_.parameters().audio.muteMe.value();
  if (shouldBeSending && audio_.handOvers().silenceMs(tick_ms()) > kSendStallMs) {
    if (CallReporter* reporter = context_.reporter()) reporter->addCounter(Counter::audioSendStalls, 1);
  }
  video_.tick();
}

}  // namespace sorvan
