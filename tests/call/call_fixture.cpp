#include "tests/call/call_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "media/bridge/media_engine.h"

namespace sorvan::test {
namespace {

constexpr auto kLookEvery = 100ms;

// The manual clock could outrun a packet thread until its queue overflows.
constexpr std::chrono::milliseconds kDrainEvery = 1s;

Flow totals(const User& sender, const User& receiver) {
  const auto between = [](const standin::MediaCounts& from, const standin::MediaCounts& to) {
    return Carried{.sent = from.sent, .verified = to.verified, .corrupt = to.corrupt};
  };
  return {.audio = between(sender.audio(), receiver.audio()), .video = between(sender.video(), receiver.video())};
}

Carried operator-(const Carried& later, const Carried& earlier) {
  return {later.sent - earlier.sent, later.verified - earlier.verified, later.corrupt - earlier.corrupt};
}

}  // namespace

void User::join(const std::string& channel, const std::string& channelKey) {
  noticingMedia([&] { TestEngine::join(channel, uid, channelKey); });
}

void User::startEchoTest() {
  noticingMedia([this] { TestEngine::startEchoTest(); });
}

void User::set(const std::string& parameters) {
  noticingMedia([&] { TestEngine::set(parameters); });
}

std::string User::get(const std::string& key) {
  std::string value;
  noticingMedia([&] { value = TestEngine::get(key); });
  return value;
}

standin::EngineControl& User::media() const {
  if (!media_) throw std::logic_error("this user has had no media engine");
  return *media_;
}

void User::noticingMedia(const std::function<void()>& action) {
  const bool hadOne = call().mediaEngine() != nullptr;
  action();
  if (!hadOne && call().mediaEngine() != nullptr) media_ = mediaLibrary().lastEngine();
}

// Neither RTCP nor audio that is not regular is touched on the way, so a fence comes through as it is.
void User::drainPacketThreads() {
  MediaEngine* engine = call().mediaEngine();
  if (engine == nullptr || !call().isPacketProcessingEnabled()) return;

  uint32_t expected = media().fences() + 1;
  audio_packet_t fence;
  fence.payload = standin::kFence;
  engine->filter(fence);
  if (engine->deliverRtcp(/*uid=*/0, standin::kFence) == kOk) ++expected;
  EXPECT_TRUE(runUntil([&] { return media().fences() == expected; }));
}

std::ostream& operator<<(std::ostream& out, const Carried& carried) {
  return out << carried.sent << " sent, " << carried.verified << " verified, " << carried.corrupt << " corrupt";
}

Flow flow(User& sender, User& receiver, std::chrono::milliseconds duration) {
  receiver.drainPacketThreads();
  const Flow before = totals(sender, receiver);
  for (; duration > 0ms; duration -= kDrainEvery) {
    advance(std::min(duration, kDrainEvery));
    receiver.drainPacketThreads();
  }
  const Flow after = totals(sender, receiver);
  return {.audio = after.audio - before.audio, .video = after.video - before.video};
}

bool advanceUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  for (; !condition(); limit -= kLookEvery) {
    if (limit <= 0ms) return false;
    advance(kLookEvery);
  }
  return true;
}

void CallTest::setForBoth(const std::string& parameters) {
  alice.set(parameters);
  bob.set(parameters);
}

void CallTest::meet() {
  alice.join();
  bob.join();
  advance(1s);
}

void CallTest::meetWithVideo() {
  alice.enableVideo();
  bob.enableVideo();
  meet();
}

void CallTest::meetLive() {
  alice.setChannelProfile(kChannelProfileBroadcaster);
  bob.setChannelProfile(kChannelProfileAudience);
  meetWithVideo();
}

}  // namespace sorvan::test
