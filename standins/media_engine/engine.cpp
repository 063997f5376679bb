#include "standins/media_engine/engine.h"

#include <utility>

#include "sorvan/json_wrapper.h"
#include "standins/media_engine/library.h"

namespace sorvan::standin {
namespace {

constexpr const char* kVolumeKeys[] = {"che.audio.output.volume", "che.audio.input.volume"};
constexpr char kFirstVolume[] = "200";

// Deletes itself on release, so it must be made with new. The pointer from text() is good only
// until then.
class Text final : public IMediaText {
 public:
  explicit Text(std::string text) : text_(std::move(text)) {}

  const char* text() override { return text_.c_str(); }
  void release() override { delete this; }

 private:
  std::string text_;
};

}  // namespace

Engine::Engine(const char* profile, bool hasThreads) : hasThreads_(hasThreads) {
  journal_.store(key::kProfile, profile ? profile : "");
  for (const char* key : kVolumeKeys) journal_.store(key, kFirstVolume);
}

void Engine::release() {
  journal_.note("release");
  Library::instance().forget(*this);
}

int Engine::init(IChatEngineObserver* observer) {
  // After a failure observer_ stays unset, so audioEngine() goes on giving null.
  if (const int failure = journal_.note("init")) return failure;
  observer_ = observer;
  if (hasThreads_) audio_.pacer().startThread("StandinAudio");
  return kOk;
}

int Engine::initVideo() {
  if (const int failure = journal_.note("initVideo")) return failure;
  // Repeated calls succeed, but only the first one starts a thread.
  if (!std::exchange(hasVideo_, true) && hasThreads_) video_.pacer().startThread("StandinVideo");
  return kOk;
}

int Engine::terminate() {
  // Both pacers stop before the call is noted, so a failure set for "terminate" changes the result
  // but not the stopping.
  audio_.pacer().stop();
  video_.pacer().stop();
  return journal_.note("terminate");
}

int Engine::startCall() {
  if (const int failure = journal_.note("startCall")) return failure;
  // Comes before setCalling(), since packets can be counted as soon as the engines are in a call.
  tally_.beginCall();
  setCalling(true);
  Library::instance().announceWork();
  return kOk;
}

int Engine::stopCall() {
  if (const int failure = journal_.note("stopCall")) return failure;
  setCalling(false);
  return kOk;
}

void Engine::setCalling(bool calling) {
  isCalling_ = calling;
  audio_.setCalling(calling);
  video_.setCalling(calling);
}

int Engine::setParameters(const char* json) {
  if (const int failure = journal_.note("setParameters", json)) return failure;
  journal_.store(key::kHints, json);
  return kOk;
}

IAudioEngine* Engine::audioEngine() {
  return observer_ && Library::instance().failureOf("audioEngine") == kOk ? &audio_ : nullptr;
}

IVideoEngine* Engine::videoEngine() {
  return hasVideo_ && Library::instance().failureOf("videoEngine") == kOk ? &video_ : nullptr;
}

int Engine::getStatistics(MediaStatistics& statistics) {
  // Questions are not journaled, so the failure is looked up directly instead of through note().
  if (const int failure = Library::instance().failureOf("getStatistics")) return failure;
  const std::lock_guard lock(statisticsMutex_);
  // Statistics given by hand replace the audio engine's own from then on.
  statistics = givenStatistics_.value_or(audio_.statistics());
  return kOk;
}

void Engine::setStatistics(const MediaStatistics& statistics) {
  const std::lock_guard lock(statisticsMutex_);
  givenStatistics_ = statistics;
}

int Engine::setString(const char* key, const char* value) {
  // Makes JSON of plain text, so that abc is stored as "abc" with its quotes.
  cjson::JsonWrapper json;
  json.setStringValue(value);
  return setValue(key, json.toString());
}

int Engine::setValue(const std::string& key, const std::string& json) {
  if (const int failure = journal_.note(key, json)) return failure;
  // A device key ends here, whether the choice succeeded or not, and never reaches the journal's
  // store.
  if (const auto result = devices_.set(key, json)) return *result;
  // Stored before the engines are told, because onSetting() gets only the key and reads the value
  // back.
  journal_.store(key, json);
  audio_.onSetting(key);
  video_.onSetting(key);
  Library::instance().announceWork();
  return kOk;
}

int Engine::getParameter(const char* key, const char* arguments, IMediaText*& json) {
  if (const int failure = Library::instance().failureOf("getParameter")) return failure;
  // Only the devices make use of the arguments. If they have no answer, value() is asked, and
  // empty text means that nobody knows the key.
  std::string text = devices_.get(key, arguments ? arguments : "").value_or(value(key));
  if (text.empty()) return -kErrInvalidArgument;
  // The caller owns the text and must release it. On failure `json` is left untouched.
  json = new Text(std::move(text));
  return kOk;
}

std::string Engine::value(const std::string& key) const {
  // Counts come first and are read live from the tally; devices follow, then stored values.
  if (const auto count = tally_.count(key)) return std::to_string(*count);
  return devices_.get(key, "").value_or(journal_.value(key));
}

int Engine::setChannelProfile(int profile) {
  return journal_.noteSettings("setChannelProfile", {{key::kChannelProfile, profile}});
}

bool Engine::pump(uint64_t nowMs) {
  if (hasThreads_) return false;
  audio_.pacer().takeTurn(nowMs);
  video_.pacer().takeTurn(nowMs);
  // Judged after the turns, and true while a call, a capture or a microphone test still needs
  // pumping.
  return isCalling_ || video_.isCapturing() || audio_.isTestingMicrophone();
}

}  // namespace sorvan::standin
