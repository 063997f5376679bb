// Applications that use all the freedom which the interface gives them, in the middle of a call.
#include <semaphore>

#include "tests/end_to_end/caller.h"

namespace sorvan::test {
namespace {

using DemandingApplicationTest = ServiceTest;

// Eight threads drive one engine in mid-call, and afterwards media must still flow in both
// directions.
TEST_F(DemandingApplicationTest, ManyThreadsCallAtOnce) {
  Caller alice(kAlice);
  Caller bob(kBob);
  alice.engine->setEncryptionSecret(kSecret);
  bob.engine->setEncryptionSecret(kSecret);
  ASSERT_TRUE(meet(alice, bob));

  IRtcEngineEx& engine = *alice.engine;
  // A bitwise or evaluates both operands, where || could skip the second, so both calls are made
  // and a failure of either one shows in the combined result.
  const auto offAndOn = [&](const char* key) {
    return parametersOf(engine)->setBool(key, true) | parametersOf(engine)->setBool(key, false);
  };
  const std::function<int()> chores[] = {
      [&] { return engine.sendVendorMessage("hello", 5); },
      [&] { return engine.disableVendorMessage() | engine.enableVendorMessage(); },
      [&] { return engine.disableVideo() | engine.enableVideo(); },
      [&] { return offAndOn("rtc.audio.mute_me") | offAndOn("rtc.video.mute_peers"); },
      [&] { return engine.setVideoProfile(20) | engine.setupRemoteVideo({.uid = kBob}); },
      [&] { return engine.enableLogCallback(true) | engine.enableLogCallback(false); },
      [&] { return query<IAudioDeviceManager>(engine, kAudioDeviceManagerId) ? kOk : kErrFailed; },
      [&] {
        IString* id = nullptr;
        // The string that take gives is a temporary, which lives until the whole return expression
        // has been evaluated, so the pointer stays valid during rate.
        const int result = engine.getCallId(&id);
        return result | engine.rate(take(id).c_str(), 5, nullptr);
      }};

  std::vector<std::jthread> threads;
  for (const auto& chore : chores) {
    threads.emplace_back([&] {
      // The getter keeps each thread to the worker's pace, so that media passes between the chores.
      const uint32_t goal = alice.count(standin::key::kAudioVerified) + 50;
      // The chore runs again and again until the count of verified audio has grown by 50 since
      // this thread began, and each run must succeed.
      EXPECT_TRUE(eventually([&] {
        EXPECT_EQ(chore(), kOk);
        return alice.count(standin::key::kAudioVerified) >= goal;
      }));
    });
  }
  // Destroying a jthread joins it. The chores and the goals refer to locals of this test, so the
  // threads have to end here, before the last checks.
  threads.clear();

  EXPECT_TRUE(alice.receivesMedia());
  EXPECT_TRUE(bob.receivesMedia());
}

// Does something of the test's choice after it has recorded a message or the end of a call.
struct ReactingHandler : EventRecorder {
  // The event is recorded before the reaction runs, so a test can wait for a message whose
  // reaction is still blocked.
  void onVendorMessage(uint32_t uid, const char* data, int length) override {
    EventRecorder::onVendorMessage(uid, data, length);
    afterMessage(std::string(data, length));
  }

  void onLeaveChannel(const RtcStats& stats) override {
    EventRecorder::onLeaveChannel(stats);
    afterLeaving();
  }

  // There is no default here, and calling an empty function throws, so a test has to set this
  // before the first message arrives. Leaving does have a default, because not each test reacts to
  // it.
  std::function<void(const std::string&)> afterMessage;
  std::function<void()> afterLeaving = [] {};
};

TEST_F(DemandingApplicationTest, AHandlerThatBlocksHoldsUpOnlyItsEvents) {
  std::counting_semaphore<> mayGoOn(0);
  Caller alice(kAlice);
  Caller<ReactingHandler> bob(kBob);
  // The semaphore starts at zero, so the handler stops inside the first message until the test
  // releases it.
  bob.events.afterMessage = [&](const std::string&) { mayGoOn.acquire(); };
  ASSERT_TRUE(meet(alice, bob));
  alice.say("first");
  alice.say("second");
  EXPECT_TRUE(bob.events.waitFor(Event::vendorMessage, kAlice, "first"));

  bob.say("still here");
  EXPECT_TRUE(alice.events.waitFor(Event::vendorMessage, kBob, "still here"));
  EXPECT_TRUE(alice.receivesMedia());
  EXPECT_TRUE(bob.receivesMedia());
  bob.engine->leaveChannel();
  EXPECT_TRUE(alice.events.waitFor(Event::userOffline, kBob, kOfflineQuit));
  // The second message has been sent but must still wait its turn, although Bob's call has already
  // ended for Alice.
  EXPECT_EQ(bob.events.count(Event::vendorMessage), 1);

  // Each of the two messages takes one permit. With a single one the handler would block again in
  // the second message, and the end of the call would not be reported.
  mayGoOn.release(2);
  EXPECT_TRUE(bob.events.waitFor(Event::vendorMessage, kAlice, "second"));
  EXPECT_TRUE(bob.events.waitFor(Event::leaveChannel));
}

TEST_F(DemandingApplicationTest, AHandlerAsksAnswersLeavesAndJoinsAgain) {
  Caller alice(kAlice);
  Caller<ReactingHandler> bob(kBob);
  IRtcEngineEx& engine = *bob.engine;
  // Both reactions call back into the engine from within its own event: "go" ends the call, and
  // other messages are answered with the call's id.
  bob.events.afterMessage = [&engine](const std::string& message) {
    IString* id = nullptr;
    EXPECT_EQ(engine.getCallId(&id), kOk);
    const std::string answer = take(id);
    message == "go" ? engine.leaveChannel() : engine.sendVendorMessage(answer.data(), answer.size());
  };
  bob.events.afterLeaving = [&engine] { engine.joinChannel(nullptr, kChannel, nullptr, kBob); };
  ASSERT_TRUE(meet(alice, bob));

  IString* id = nullptr;
  ASSERT_EQ(engine.getCallId(&id), kOk);
  alice.say("which call is this?");
  EXPECT_TRUE(alice.events.waitFor(Event::vendorMessage, kBob, take(id)));

  alice.say("go");
  // The first success belongs to meet, so the second one proves that the join made from within
  // onLeaveChannel worked.
  EXPECT_TRUE(bob.events.waitFor(2, Event::joinChannelSuccess));
  EXPECT_TRUE(alice.events.waitFor(2, Event::userJoined, kBob));
  EXPECT_TRUE(bob.receivesMedia());
}

}  // namespace
}  // namespace sorvan::test
