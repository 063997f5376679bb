// The course of a call in which nothing goes wrong.
#include "tests/call/call_fixture.h"

namespace sorvan::test {
namespace {

using standin::MediaKind;

// The whole life of a call, checked from both ends: the events of joining, exact media counts, the
// leave, and a long silence after it.
TEST_F(CallTest, CarriesMediaBothWaysFromJoinToLeave) {
  meetWithVideo();

  // Each round looks from `user` at `other`, so every expectation is checked once from Alice's
  // side and once from Bob's. Most counts are exactly 1, so an event told twice fails as surely as
  // one never told.
  for (auto [user, other] : {std::pair(&alice, &bob), std::pair(&bob, &alice)}) {
    EventRecorder& events = user->events();
    EXPECT_EQ(events.count(Event::apiCallExecuted, "rtc.api.join_channel", kOk), 1);
    EXPECT_EQ(events.count(Event::joinChannelSuccess, kChannel, user->uid), 1);
    EXPECT_EQ(events.count(Event::mediaEngineLoadSuccess), 1);
    EXPECT_EQ(events.count(Event::mediaEngineStartCallSuccess), 1);
    EXPECT_EQ(events.count(Event::cameraReady), 1);
    EXPECT_EQ(events.count(Event::firstLocalVideoFrame, 640, 360), 1);
    EXPECT_EQ(events.count(Event::userJoined, other->uid), 1);
    EXPECT_EQ(events.count(Event::userEnableVideo, other->uid, true), 1);
    EXPECT_EQ(events.count(Event::firstRemoteVideoDecoded, other->uid, 640, 360), 1);
    EXPECT_EQ(events.count(Event::firstRemoteVideoFrame, other->uid, 640, 360), 1);

    // Media runs from the other user to the one whose events are checked. Four seconds at 50
    // packets make 200, and `intact(200)` also demands that no packet was corrupt. The number of
    // video packets is not fixed here, so `IsIntact` compares the sent and verified counts with
    // each other and refuses 0.
    const Flow carried = flow(*other, *user, 4s);
    EXPECT_EQ(carried.audio, intact(4 * kAudioRate));
    EXPECT_THAT(carried.video, IsIntact());
    EXPECT_GT(user->media().counts(MediaKind::rtcp).verified, 0);
    EXPECT_GT(events.count(Event::audioQuality, other->uid, kQualityExcellent), 0);
    EXPECT_GT(events.count(Event::localVideoStats), 0);
    EXPECT_GT(events.count(Event::remoteVideoStats, other->uid), 0);
  }

  alice.leave();
  EXPECT_EQ(alice.events().count(Event::apiCallExecuted, "rtc.api.leave_channel", kOk), 1);
  EXPECT_EQ(alice.events().count(Event::leaveChannel), 1);
  EXPECT_EQ(alice.events().count(Event::videoStopped), 1);
  // Comparing the whole list rather than counting shows that Bob hears of one departure, and that
  // the reason is a quit, not a timeout.
  EXPECT_EQ(bob.events().all(Event::userOffline), (Events{{Event::userOffline, {kAlice, kOfflineQuit}}}));
  EXPECT_FALSE(relay().hasUser(kAlice));
  // Alice's media engine has gone with her call, and the one that remains is Bob's.
  EXPECT_EQ(mediaLibrary().engineCount(), 1);

  // Twenty seconds is well beyond the ten after which an interrupted connection counts as lost, so
  // a timer left over from Alice's call, or Bob mistaking her absence for trouble, would show up
  // here.
  advance(20s);
  for (User* user : {&alice, &bob}) {
    for (const Event trouble : {Event::error, Event::warning, Event::connectionInterrupted, Event::connectionLost}) {
      EXPECT_EQ(user->events().all(trouble), Events{});
    }
  }
}

TEST_F(CallTest, EverybodyHearsAllTheOthersInTheChannelAndNobodyElse) {
  // This user joins with uid 0, and the `uid` member stays 0. The number that the others see has
  // to be read from `call().uid()` once the join is done.
  User unnamed{0, options()};
  User elsewhere{kCarol, options()};
  unnamed.join();
  elsewhere.join("kitchen");
  meet();

  EXPECT_EQ(unnamed.events().count(Event::joinChannelSuccess, kChannel, unnamed.call().uid()), 1);
  EXPECT_EQ(bob.events().count(Event::userJoined, unnamed.call().uid()), 1);
  // Counted without a uid, this covers all joins that Bob was told of: Alice and the unnamed user.
  // Carol in the other channel would make it three.
  EXPECT_EQ(bob.events().count(Event::userJoined), 2);
  // The receiver's figures include third users: Alice and the unnamed user send 50 each, so Bob
  // verifies 100. `intact` would not fit, because the sent count is Alice's alone.
  EXPECT_EQ(flow(alice, bob, 1s).audio.verified, 2 * kAudioRate);
  EXPECT_EQ(elsewhere.audio().received, 0);
}

TEST_F(CallTest, AMutedUserSendsNothingAndTheOthersAreTold) {
  meetWithVideo();

  alice.set("rtc.audio.mute_me", "true");
  // The test lets no time pass between the mute and this check, so Bob must have been told without
  // waiting for a periodic message.
  EXPECT_EQ(bob.events().count(Event::userMuteAudio, kAlice, true), 1);
  Flow carried = flow(alice, bob, 1s);
  EXPECT_EQ(carried.audio.verified, 0);
  EXPECT_THAT(carried.video, IsIntact());

  // Long enough to be given up, were it not for her heartbeat.
  alice.set("rtc.video.mute_me", "true");
  bob.set("rtc.video.mute_me", "true");
  EXPECT_EQ(flow(alice, bob, 20s).video.verified, 0);

  // Both mutes are lifted in one call. `IsIntact` needs a sent count above 0, so a user who stayed
  // silent could not pass with nothing sent and nothing received.
  alice.set(R"({"rtc.audio.mute_me": false, "rtc.video.mute_me": false})");
  carried = flow(alice, bob, 5s);
  EXPECT_THAT(carried.audio, IsIntact());
  EXPECT_THAT(carried.video, IsIntact());
  for (const Event event : {Event::userMuteAudio, Event::userMuteVideo}) {
    // The exact lists show that each change is told once. The 20 silent seconds in between must
    // not repeat the news that Alice is muted.
    EXPECT_EQ(bob.events().all(event), (Events{{event, {kAlice, true}}, {event, {kAlice, false}}}));
  }
  EXPECT_EQ(bob.events().count(Event::userOffline), 0);
}

TEST_F(CallTest, AListenerCanMuteOneUserOrAll) {
  meetWithVideo();

  // The 11 is Alice's uid written out inside the JSON text, so it has to follow `kAlice` if that
  // ever changes. Audio is muted for her alone, video for everybody.
  bob.set(R"({"rtc.audio.mute_peer": {"uid": 11, "mute": true}, "rtc.video.mute_peers": true})");
  Flow carried = flow(alice, bob, 1s);
  // `IsDropped` demands that Alice did send. A listener's mute takes effect on the way to Bob's
  // media library and does not stop the sender, unlike `mute_me`.
  EXPECT_THAT(carried.audio, IsDropped());
  EXPECT_THAT(carried.video, IsDropped());

  // Lifting the mute of one user while muting all must leave Alice inaudible: the two settings are
  // separate, and either is enough to drop her audio.
  bob.set(R"({"rtc.audio.mute_peer": {"uid": 11, "mute": false}, "rtc.audio.mute_peers": true})");
  bob.set("rtc.video.mute_peers", "false");
  carried = flow(alice, bob, 1s);
  EXPECT_THAT(carried.audio, IsDropped());
  EXPECT_THAT(carried.video, IsIntact());

  bob.set("rtc.audio.mute_peers", "false");
  EXPECT_THAT(flow(alice, bob, 1s).audio, IsIntact());
}

TEST_F(CallTest, AVendorMessageArrivesOnceAndOnlyWhereMessagesAreSwitchedOn) {
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The four bytes are `a`, zero, `b` and 0xff.
  const std::string binary("a\0b\xff", 4);
  User carol{kCarol, options()};
  // Carol never switches messages on, which is checked in both directions: what she sends reaches
  // nobody, and what Alice sends is not reported to her.
  carol.join();
  alice.enableVendorMessages();
  bob.enableVendorMessages();
  meet();
  // From here the link duplicates every packet, so the exact list of two messages below holds only
  // if second copies are discarded.
  relay().setLink({.duplicatePercent = 100});

  alice.sendVendorMessage("hello");
  alice.sendVendorMessage(binary);
  carol.sendVendorMessage("unsent");
  advance(100ms);

  EXPECT_EQ(bob.events().all(Event::vendorMessage),
            (Events{{Event::vendorMessage, {kAlice, "hello"}}, {Event::vendorMessage, {kAlice, binary}}}));
  EXPECT_EQ(alice.events().count(Event::vendorMessage), 0);
  EXPECT_EQ(carol.events().count(Event::vendorMessage), 0);
}

TEST_F(CallTest, AudioThatIsNotRegularTravelsInsideBroadcasts) {
  meet();
  alice.set(standin::key::kAudioRegular, "false");
  relay().clearHistory();

  EXPECT_EQ(flow(alice, bob, 1s).audio, intact(kAudioRate));
  // Only Alice's audio was switched over. Bob's goes on in the regular form, so the relay finds 50
  // packets inside broadcasts and not 100.
  EXPECT_EQ(relay().receivedInside<PAudioData_v2>().size(), kAudioRate);
}

TEST_F(CallTest, AnEchoTestHearsItselfAndLeavesTheEngineReadyForACall) {
  // A secret holds for the next call alone. The echo test must neither encrypt with it, which the
  // readable payload at the relay shows, nor leave it for the real call, in which Bob has none and
  // could not verify Alice's audio.
  alice.setSecret("not for echo tests");
  alice.startEchoTest();
  advance(1s);
  // Alice is sender and receiver at once, so her own 100 packets have to come back to her.
  EXPECT_EQ(flow(alice, alice, 2s).audio, intact(2 * kAudioRate));
  EXPECT_THAT(relay().received<PAudioData_v2>().back().payload, testing::StartsWith("STANDIN!"));
  EXPECT_EQ(alice.events().count(Event::userJoined), 0);

  alice.stopEchoTest();
  EXPECT_EQ(relay().userCount(), 0);

  meet();
  EXPECT_EQ(alice.events().count(Event::joinChannelSuccess, kChannel, kAlice), 1);
  EXPECT_THAT(flow(alice, bob, 1s).audio, IsIntact());
}

TEST_F(CallTest, ASecondCallStartsAfresh) {
  meetWithVideo();
  const std::string firstId = alice.get(keys::kCallId);
  // The mute belongs to the first call and has to end with it, while video, which is not enabled
  // again below, has to survive the leave.
  alice.set("rtc.audio.mute_me", "true");
  alice.leave();
  alice.join();
  advance(4s);

  EXPECT_NE(alice.get(keys::kCallId), firstId);
  // The events are not cleared between the calls, so these counts are totals of both: one from
  // each join.
  EXPECT_EQ(alice.events().count(Event::joinChannelSuccess), 2);
  EXPECT_EQ(alice.events().count(Event::userJoined, kBob), 2);
  EXPECT_EQ(bob.events().count(Event::userJoined, kAlice), 2);
  EXPECT_EQ(bob.events().last(Event::userMuteAudio), (RecordedEvent{Event::userMuteAudio, {kAlice, false}}));
  const Flow carried = flow(alice, bob, 1s);
  EXPECT_THAT(carried.audio, IsIntact());
  EXPECT_THAT(carried.video, IsIntact());
  EXPECT_THAT(flow(bob, alice, 1s).video, IsIntact());
}

TEST_F(CallTest, ACallUsesTheMediaEngineOfADeviceManagerAndNoStrayReleaseTakesIt) {
  // Reading this key has an effect: it takes a reference to the media engine, as the key below
  // gives one back. The result is of no interest.
  alice.get(keys::kAddRefMediaEngine);
  meetWithVideo();

  // Three releases against one reference, and then the end of a preview that never began. None of
  // them may take the engine from the running call. It goes at the leave.
  for (int i = 0; i < 3; ++i) alice.get(keys::kDelRefMediaEngine);
  alice.set(keys::kVideoPreview, "false");

  const Flow carried = flow(alice, bob, 1s);
  EXPECT_THAT(carried.audio, IsIntact());
  EXPECT_THAT(carried.video, IsIntact());
  alice.leave();
  EXPECT_EQ(alice.call().mediaEngine(), nullptr);
}

TEST_F(CallTest, APreviewRunsThroughACallAndAfterIt) {
  alice.enableVideo();
  alice.set(keys::kVideoPreview, "true");
  advance(1s);
  EXPECT_EQ(alice.events().count(Event::cameraReady), 1);

  bob.enableVideo();
  bob.join();
  // Two calls within one preview. After each leave the sent count must be 0, although the camera
  // is still running.
  for (int call = 0; call < 2; ++call) {
    alice.join();
    advance(1s);
    EXPECT_THAT(flow(alice, bob, 1s).video, IsIntact());
    EXPECT_THAT(flow(bob, alice, 1s).video, IsIntact());
    alice.leave();
    EXPECT_EQ(flow(alice, bob, 1s).video.sent, 0);
  }
  // The camera was started once, by the preview, and neither a join nor a leave may restart or
  // stop it. In a call without a preview the leave does stop the video.
  EXPECT_EQ(alice.events().count(Event::cameraReady), 1);
  EXPECT_EQ(alice.events().count(Event::videoStopped), 0);

  // No call is left to need the engine, so the end of the preview stops the video and releases the
  // engine too.
  alice.set(keys::kVideoPreview, "false");
  EXPECT_EQ(alice.events().count(Event::videoStopped), 1);
  EXPECT_EQ(alice.call().mediaEngine(), nullptr);
}

TEST_F(CallTest, VideoCanBeSwitchedOnInMidCall) {
  meet();
  alice.enableVideo();
  bob.enableVideo();
  advance(1s);

  EXPECT_THAT(flow(alice, bob, 1s).video, IsIntact());
  alice.enableVideo(false);
  advance(3s);
  EXPECT_EQ(bob.events().all(Event::userEnableVideo),
            (Events{{Event::userEnableVideo, {kAlice, true}}, {Event::userEnableVideo, {kAlice, false}}}));
}

TEST_F(CallTest, TheRoundTripTimeIsTheRelays) {
  relay().setLink({.delayMs = 40});
  meet();
  advance(5s);
  // The link delays each direction by 40 ms, which makes 80 ms there and back.
  EXPECT_EQ(alice.call().rtt(), 80);
}

class SessionRecordTest : public CallTest {
 protected:
  // What a new engine on that folder knows of the last session at the moment that it joins.
  LastCallInfo afterRestartOn(const TempFolder& folder) {
    // The new engine shares the folder but has a uid of its own, since Alice's engine may still be
    // in its call. `lastCall()` is read inside the signal, at the moment of joining. The listener
    // is declared last, so it is destroyed first and disconnects before `known` and the engine go.
    User restarted{kCarol, {.settings = service.settings(), .folder = &folder}};
    LastCallInfo known;
    sigslot::has_slots listener;
    restarted.call().signals().joinChannel.connect(&listener,
                                                   [&](const CmdJoinChannel&) { known = restarted.call().lastCall(); });
    restarted.join();
    return known;
  }
};

TEST_F(SessionRecordTest, ASessionThatWasNeverLeftIsKnownAtTheNextJoin) {
  alice.join();
  // Alice is still in her call, so for the new engine on her folder her session looks like one
  // that ended without a leave.
  const LastCallInfo known = afterRestartOn(alice.folder());
  EXPECT_EQ(known.unterminatedSessionId, alice.call().sessionId());
  EXPECT_EQ(known.failedSessionId, "");
}

TEST_F(SessionRecordTest, ASessionThatNeverConnectedIsKnownAtTheNextJoinOnly) {
  directory().goSilent();
  alice.join();
  const std::string id = alice.call().sessionId();
  alice.leave();
  // The directory answers again before the next engine joins, so that the only failed session on
  // record is Alice's.
  directory().recover();

  const LastCallInfo known = afterRestartOn(alice.folder());
  EXPECT_EQ(known.failedSessionId, id);
  EXPECT_EQ(known.unterminatedSessionId, "");
  // The second look at the same folder finds nothing: the first join has used the record up.
  EXPECT_EQ(afterRestartOn(alice.folder()).failedSessionId, "");
}

TEST_F(SessionRecordTest, ASessionThatWasLeftDuringAnInterruptionHasNotFailed) {
  alice.join();
  relay().goSilent();
  advance(5s);
  // Makes sure of the premise: Alice is cut off at the moment she leaves. The session did connect
  // earlier, and that is what keeps it from counting as failed.
  ASSERT_FALSE(alice.call().connected());
  alice.leave();

  EXPECT_EQ(afterRestartOn(alice.folder()).failedSessionId, "");
}

}  // namespace
}  // namespace sorvan::test
