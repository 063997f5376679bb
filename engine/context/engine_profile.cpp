/*
 * Reads the bitrate settings from the audioEngine object of the engine profile, and adds or
 * removes the members that announce a live broadcast. The two editing functions take a profile by
 * value and return the result, so the caller has to hand it back to EngineContext::setProfile()
 * for it to count.
 */
#include "engine/context/engine_profile.h"

#include "engine/context/engine_context.h"

namespace sorvan {
namespace {

constexpr char kAudioEngine[] = "audioEngine";
constexpr char kStandardVp8[] = "standardVP8";
constexpr char kVideoCodecIndex[] = "videoCodecIndex";
constexpr char kReceiveMode[] = "receiveMode";

}  // namespace

int32_t getMaxBitRateSupported(const EngineContext& context, int32_t fallback) {
  return context.getProfile().getObject(kAudioEngine).getIntValue("maxBitRateSupported", fallback);
}

bool getQoappFlag(const EngineContext& context, bool fallback) {
  return context.getProfile().getObject(kAudioEngine).getBooleanValue("qoapp", fallback);
}

JsonWrapper withLiveBroadcasting(JsonWrapper profile, bool receiveOnly) {
  JsonWrapper audioEngine;
  audioEngine.setObject();
  audioEngine.setBooleanValue(kStandardVp8, true);
  audioEngine.setIntValue(kVideoCodecIndex, 0);
  audioEngine.setBooleanValue(kReceiveMode, receiveOnly);

  // The members are wrapped in an audioEngine object of their own, so that the merge places them
  // at the same depth as in the profile.
  JsonWrapper added;
  added.setObject();
  added.setObjectValue(kAudioEngine, audioEngine);
  profile.merge(added);
  return profile;
}

JsonWrapper withoutLiveBroadcasting(JsonWrapper profile) {
  if (JsonWrapper audioEngine = profile.getObject(kAudioEngine); audioEngine.isValid()) {
    for (const char* member : {kStandardVp8, kVideoCodecIndex, kReceiveMode}) audioEngine.removeItem(member);
    // An audioEngine object that held nothing but the three broadcast members goes as well. If the
    // profile is then empty too, the result is a wrapper without a tree rather than an empty
    // object.
    if (audioEngine.getArraySize() == 0) profile.removeItem(kAudioEngine);
  }
  if (profile.getArraySize() == 0) return {};
  return profile;
}

}  // namespace sorvan
