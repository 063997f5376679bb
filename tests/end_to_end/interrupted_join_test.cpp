/*
 * Ends a join at five points of its progress and checks that the engine, and the service for later
 * callers, come through it. Bob waits in the channel from SetUp on. For each stage, three callers
 * in turn are brought up to it by joinUpToTheStage and then ended in different ways: by release,
 * by destroying the engine's owner and by leaving. The one that left joins again on the same
 * engine, and that call must work in full.
 */
#include "sessions/packets/relay_packets.h"
#include "tests/end_to_end/caller.h"

namespace sorvan::test {
namespace {

using standin::LocalService;

// The order must match kStageNames, which is indexed with the stage's number.
enum class Stage { justAsked, askingTheDirectory, loggingIn, justJoined, receivingVideo };
constexpr const char* kStageNames[] = {"JustAsked", "AskingTheDirectory", "LoggingIn", "JustJoined", "ReceivingVideo"};

class InterruptedJoinTest : public ServiceTest, public testing::WithParamInterface<Stage> {
 protected:
  // Bob has to be in the channel with the same secret before the others come, or nobody would send
  // the video that the last stage waits for.
  void SetUp() override {
    bob.engine->setEncryptionSecret(kSecret);
    bob.join();
    ASSERT_TRUE(bob.events.waitFor(Event::joinChannelSuccess));
  }

  // A silent server holds the join at its stage. It speaks again as the join is ended, so that its answer races that.
  bool joinUpToTheStage(Caller<>& caller) {
    const Stage stage = GetParam();
    service.visit([&](LocalService& servers) {
      // Requests of earlier joins, Bob's among them, would otherwise make wakesAt believe that
      // this join had already asked.
      servers.directory().clearHistory();
      servers.relay().clearHistory();
      if (stage == Stage::askingTheDirectory) servers.directory().goSilent();
      if (stage == Stage::loggingIn) servers.relay().goSilent();
    });
    caller.engine->setEncryptionSecret(kSecret);  // so that there are packet threads to bring down as well
    caller.join();
    switch (stage) {
      // Nothing is awaited here, so the join is ended at whatever point it has reached by then.
      case Stage::justAsked: return true;
      case Stage::askingTheDirectory: return wakesAt<PCreateChannelAndGetAddrs_v3>(&LocalService::directory);
      case Stage::loggingIn: return wakesAt<PLoginKav_v5>(&LocalService::relay);
      case Stage::justJoined: return caller.events.waitFor(Event::joinChannelSuccess);
      case Stage::receivingVideo: return caller.events.waitFor(Event::firstRemoteVideoDecoded);
    }
    return false;
  }

  template <class Request>
  bool wakesAt(auto serverOf) {
    const auto wakeIfAsked = [&](LocalService& servers) {
      // Default arguments are lost in a call through a member pointer, so the index is spelled
      // out.
      standin::Server& server = (servers.*serverOf)(0);
      const bool wasAsked = !server.received<Request>().empty();
      // The look at the history and the recovery share one visit. The server is woken only once
      // the request has arrived, as it could otherwise answer early and let the join run past its
      // stage.
      if (wasAsked) server.recover();
      return wasAsked;
    };
    return eventually([&] { return service.visit(wakeIfAsked); });
  }

  Caller<> bob{kBob};
};

TEST_P(InterruptedJoinTest, AReleaseOrALeaveEndsItCleanlyAndTheNextJoinWorks) {
  Caller hasty(kAlice + 1);
  ASSERT_TRUE(joinUpToTheStage(hasty));
  hasty.release();

  Caller patient(kAlice + 2);
  ASSERT_TRUE(joinUpToTheStage(patient));
  patient.engine.reset();

  Caller alice(kAlice);
  ASSERT_TRUE(joinUpToTheStage(alice));
  alice.engine->leaveChannel();
  ASSERT_TRUE(alice.events.waitFor(Event::apiCallExecuted, "rtc.api.leave_channel", kOk));

  // Only events of the second join may count from here on, so that the final count of one also
  // shows that no late success of the first join slipped in.
  alice.events.clear();
  alice.engine->setEncryptionSecret(kSecret);
  alice.join();
  EXPECT_TRUE(alice.events.waitFor(Event::joinChannelSuccess));
  EXPECT_TRUE(alice.receivesMedia());
  EXPECT_EQ(alice.events.count(Event::joinChannelSuccess), 1);
}

INSTANTIATE_TEST_SUITE_P(AtEachStage, InterruptedJoinTest,
                         testing::Values(Stage::justAsked, Stage::askingTheDirectory, Stage::loggingIn,
                                         Stage::justJoined, Stage::receivingVideo),
                         [](const auto& row) { return kStageNames[static_cast<int>(row.param)]; });

}  // namespace
}  // namespace sorvan::test
