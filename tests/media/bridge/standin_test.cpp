// Other tests take the stand-in's word that media arrived intact, so its checks must be able to fail.
#include <gmock/gmock.h>

#include "standins/media_engine/control.h"
#include "tests/support/manual_time.h"
#include "tests/support/media_pump.h"

namespace sorvan::test {
namespace {

using standin::MediaKind;

// Takes the place of all that surrounds the engine: its observer, its audio transport and its
// jitter statistics. What the engine sends is recorded, and the rest is ignored.
class StandinTest : public testing::Test, IChatEngineObserver, IAudioTransport, IJitterStatistics {
 protected:
  struct Packet {
    std::string payload;
    uint32_t info;
    uint16_t sequence;
  };

  // The transport is set before the call starts, so that the first packet already has somewhere to
  // go.
  StandinTest() {
    engine_->init(this);
    engine_->audioEngine()->setTransport(this);
    engine_->audioEngine()->setJitterStatistics(this);
    engine_->startCall();
  }

  // Runs before the members are destroyed, so the engine ends while the pump and the list of sent
  // packets still exist.
  ~StandinTest() override {
    engine_->terminate();
    engine_->release();
  }

  // Feeds a packet back as if the given user had sent it. The engine answers 0 for one that it
  // recognizes.
  bool verifies(uint32_t uid, const Packet& packet) {
    const auto length = static_cast<uint16_t>(packet.payload.size());
    return engine_->audioEngine()->deliverAudio(uid, packet.payload.data(), length, 0, packet.info, packet.sequence) ==
           0;
  }

  MediaPump pump_;
  IChatEngine* engine_ = createChatEngine("", nullptr);
  std::vector<Packet> sent_;

 private:
  int sendAudio(const void* data, uint16_t length, uint8_t, bool, uint32_t info, uint16_t sequence) override {
    // Copies the bytes, so that a recorded packet does not depend on the engine's buffer.
    sent_.push_back({{static_cast<const char*>(data), length}, info, sequence});
    return 0;
  }

  void onEngineEvent(int) override {}
  void onError(int) override {}
  void onWarning(int) override {}
  void onCountedError(int) override {}
  void onNotice1105(const char*, int, int) override {}
  void onNotice1107(const char*, int, int) override {}
  int onAudioReceiveStatistics(uint32_t, const AudioReceiveStatistics&) override { return 0; }
  int onVoiceActivity(bool, int) override { return 0; }
  int onBufferReset() override { return 0; }
  int onVolumeIndication(const AudioVolumeInfo*, int, int) override { return 0; }
};

TEST_F(StandinTest, NoticesAnyChangeOfContentSequenceOrSender) {
  advance(1s);
  ASSERT_EQ(sent_.size(), 50);
  // Refers into sent_, so time must not advance below this line: another packet sent could move
  // the elements.
  const Packet& packet = sent_[7];
  EXPECT_TRUE(packet.payload.starts_with(standin::kPayloadMarker));
  EXPECT_TRUE(verifies(1, packet));

  EXPECT_FALSE(verifies(2, packet));
  // The payload is untouched here, and only the sequence is that of the next packet.
  EXPECT_FALSE(verifies(1, {packet.payload, packet.info, sent_[8].sequence}));
  for (size_t i = 0; i < packet.payload.size(); ++i) {
    Packet changed = packet;
    // Flips the lowest bit of each byte in turn, and below cuts the payload off at the same place.
    // At 0 the cut leaves an empty payload, which must fail too.
    changed.payload[i] ^= 1;
    EXPECT_FALSE(verifies(1, changed)) << i;
    EXPECT_FALSE(verifies(1, {packet.payload.substr(0, i), packet.info, packet.sequence})) << i;
  }

  const auto counts = mediaLibrary().lastEngine()->counts(MediaKind::audio);
  EXPECT_EQ(counts.verified, 1);
  // One delivery was good, so the others must all have been counted as corrupt and none refused
  // silently.
  EXPECT_EQ(counts.corrupt, counts.received - 1);
}

}  // namespace
}  // namespace sorvan::test
