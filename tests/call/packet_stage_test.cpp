// Calls whose payloads pass the built-in encryption or the application's observer, with both packet threads running.
#include <atomic>

#include "sorvan/packet_observer.h"
#include "tests/call/call_fixture.h"

namespace sorvan::test {
namespace {

using standin::Direction;

class PacketStageTest : public CallTest {
 protected:
  template <class Packet>
  size_t seenInTheClear() {
    const auto all = relay().received<Packet>();
    return std::count_if(all.begin(), all.end(), [](const Packet& message) {
      return message.payload.find(standin::kPayloadMarker) != std::string::npos;
    });
  }

  void expectIntactBothWays() {
    for (const Flow& carried : {flow(alice, bob, 2s), flow(bob, alice, 2s)}) {
      EXPECT_THAT(carried.audio, IsIntact());
      EXPECT_THAT(carried.video, IsIntact());
    }
  }

  // Also passes when nothing was sent, so call it after a check that media flowed.
  void expectNothingInTheClear() {
    EXPECT_EQ(seenInTheClear<PAudioData_v2>(), 0);
    EXPECT_EQ(seenInTheClear<PVideoData3>(), 0);
  }
};

class EncryptionTest : public PacketStageTest {
 protected:
  EncryptionTest() {
    alice.setSecret(kSecret);
    bob.setSecret(kSecret);
  }

  // How many packets Bob's media library is given when the relay sends him this.
  uint32_t deliveredToBob(const packet& message) {
    // Packets still waiting in Bob's threads have to be in the first count, or they would pass for
    // the one sent here.
    bob.drainPacketThreads();
    const uint32_t before = bob.audio().received;
    relay().sendToUser(kBob, message);
    settle();
    bob.drainPacketThreads();
    return bob.audio().received - before;
  }
};

TEST_F(EncryptionTest, UsersWithTheSameSecretUnderstandEachOtherAndTheRelayDoesNot) {
  meetWithVideo();
  expectIntactBothWays();
  expectNothingInTheClear();
}

TEST_F(EncryptionTest, WithAnotherSecretNothingVerifies) {
  bob.setSecret("open barley");
  meetWithVideo();

  const Flow carried = flow(alice, bob, 2s);
  EXPECT_GT(carried.audio.sent, 0);
  EXPECT_GT(carried.video.sent, 0);
  EXPECT_EQ(bob.audio().verified + bob.video().verified, 0);
}

TEST_F(EncryptionTest, TheSecretHoldsForOneCall) {
  meet();
  // Only Alice joins anew, now without a secret. Bob is still in his first call and expects
  // ciphertext, so he drops her audio although the relay can read it.
  alice.leave();
  alice.join();
  advance(1s);

  EXPECT_THAT(flow(alice, bob, 1s).audio, IsDropped());
  EXPECT_GT(seenInTheClear<PAudioData_v2>(), 0);
}

TEST_F(EncryptionTest, APacketIsDroppedWhenItsSequenceWasChangedOrItsTimeIsStale) {
  meet();
  auto recorded = relay().received<PAudioData_v2>();
  std::erase_if(recorded, [](const PAudioData_v2& message) { return message.uid != kAlice; });
  // Her live audio would add to the counts that deliveredToBob() compares.
  alice.set("rtc.audio.mute_me", "true");
  advance(5s);  // Bob no longer knows them for duplicates

  EXPECT_EQ(deliveredToBob(recorded.at(0)), 1);
  recorded.at(1).seq += 1000;
  EXPECT_EQ(deliveredToBob(recorded.at(1)), 0);
  // With the 5 s above, the recording is at least 31 s old. Packet 3 is unchanged and was not
  // replayed before, so only its age speaks against it.
  advance(26s);
  EXPECT_EQ(deliveredToBob(recorded.at(3)), 0);
}

TEST_F(EncryptionTest, WhatIsSentAgainIsEncryptedToo) {
  meetLive();
  // Loses the numbers 0, 10, 20 and so on up to 90. Answers are packets of another type, so they
  // get through.
  const auto isLost = [](const auto& message) { return message.seq % 10 == 0 && message.seq < 100; };
  relay().dropIf<PAudioData_v2>(Direction::toServer, isLost);
  relay().dropIf<PVideoData3>(Direction::toServer, isLost);

  const Flow carried = flow(alice, bob, 3s);
  EXPECT_THAT(carried.audio, IsIntact());
  EXPECT_THAT(carried.video, IsIntact());
  EXPECT_FALSE(relay().received<PAudioRexferRes_v2>().empty());
  EXPECT_FALSE(relay().received<PVideoRexferRes_v3>().empty());
  EXPECT_EQ(seenInTheClear<PAudioRexferRes_v2>() + seenInTheClear<PVideoRexferRes_v3>(), 0);
}

// Stopping video ends its packet thread, and an answer to a request for a lost packet may still arrive.
TEST_F(EncryptionTest, NoCiphertextReachesTheLibraryAfterVideoWasStopped) {
  meetWithVideo();
  auto recorded = relay().received<PVideoData3>();
  std::erase_if(recorded, [](const PVideoData3& message) { return message.uid != kAlice; });
  bob.enableVideo(false);
  advance(5s);

  // Alice's last packet as the relay received it, still encrypted, in the form of an answer.
  PVideoRexferRes_v3 late;
  static_cast<VideoDataBody&>(late) = recorded.back();
  const uint32_t verified = bob.video().verified;
  relay().sendToUser(kBob, late);
  settle();

  EXPECT_EQ(bob.video().verified, verified + 1);
  EXPECT_EQ(bob.video().corrupt, 0);
}

// Inverts every byte and adds one at the front; takes both back on receipt.
class Scrambler final : public IPacketObserver {
 public:
  // The flag is tested first, so a packet that is dropped is not altered.
  bool onSendAudioPacket(Packet& packet) override { return !dropsSentAudio && scramble(packet); }
  bool onSendVideoPacket(Packet& packet) override { return scramble(packet); }
  bool onReceiveAudioPacket(Packet& packet) override { return unscramble(packet); }
  bool onReceiveVideoPacket(Packet& packet) override { return !dropsReceivedVideo && unscramble(packet); }

  std::atomic<bool> dropsSentAudio = false;
  std::atomic<bool> dropsReceivedVideo = false;

 private:
  static bool scramble(Packet& packet) { return invert(packet, /*prefix=*/{0}); }

  static bool unscramble(Packet& packet) {
    // Steps over the front byte, then inverts the rest: a payload 0x41 travels as 0x00 0xBE and is
    // 0x41 again here.
    ++packet.buffer;
    --packet.size;
    return invert(packet, /*prefix=*/{});
  }

  static bool invert(Packet& packet, std::vector<unsigned char> prefix) {
    // The packet points into this buffer after the return, so a plain local would not do. Each
    // thread has its own, since both users share one scrambler, and its bytes last until that
    // thread's next packet.
    thread_local std::vector<unsigned char> bytes;
    bytes = std::move(prefix);
    for (unsigned i = 0; i < packet.size; ++i) bytes.push_back(~packet.buffer[i]);
    packet = {bytes.data(), static_cast<unsigned>(bytes.size())};
    return true;
  }
};

// A base, so that it outlives the engines.
struct WithScrambler {
  Scrambler scrambler;
};

// WithScrambler has to stay the first base: bases are built in this order and destroyed in
// reverse.
class ObserverTest : protected WithScrambler, public PacketStageTest {
 protected:
  ObserverTest() {
    alice.context().setPacketObserver(&scrambler);
    bob.context().setPacketObserver(&scrambler);
  }
};

TEST_F(ObserverTest, ReplacesPayloadsInPlaceOfTheEncryption) {
  // Bob gets no secret, so her media could not be intact for him if it were encrypted with hers.
  alice.setSecret("only hers");
  meetWithVideo();
  expectIntactBothWays();
  expectNothingInTheClear();
}

TEST_F(ObserverTest, DropsPayloadsOnEitherSide) {
  meetWithVideo();
  bob.drainPacketThreads();
  scrambler.dropsSentAudio = true;
  scrambler.dropsReceivedVideo = true;
  relay().clearHistory();

  const Flow carried = flow(alice, bob, 1s);
  EXPECT_THAT(carried.audio, IsDropped());
  EXPECT_THAT(carried.video, IsDropped());
  // Audio was dropped before it left Alice, video only after the relay had it.
  EXPECT_TRUE(relay().received<PAudioData_v2>().empty());
  EXPECT_FALSE(relay().received<PVideoData3>().empty());
}

TEST_F(ObserverTest, IsNotShownAudioThatTravelsInsideBroadcasts) {
  meet();
  alice.set(standin::key::kAudioRegular, "false");
  // Would stop all audio that the observer is shown, so audio that arrives intact did not pass it.
  scrambler.dropsSentAudio = true;

  EXPECT_THAT(flow(alice, bob, 1s).audio, IsIntact());
}

}  // namespace
}  // namespace sorvan::test
