/*
 * Checks the filter that shows each packet to the application's observer and takes over what the
 * observer leaves in it. The fixture is that observer, and passes all four kinds of packet to one
 * function that a test sets before it filters.
 */
#include "media/call/observer_filter.h"

#include <functional>

#include <gmock/gmock.h>

#include "commons/time/clock.h"

namespace sorvan::test {
namespace {

using testing::FieldsAre;

struct ObserverFilterTest : testing::Test, IPacketObserver {
  bool onSendAudioPacket(Packet& packet) override { return answer(packet); }
  bool onSendVideoPacket(Packet& packet) override { return answer(packet); }
  bool onReceiveAudioPacket(Packet& packet) override { return answer(packet); }
  bool onReceiveVideoPacket(Packet& packet) override { return answer(packet); }

  std::function<bool(Packet&)> answer;
  PacketObserverFilter stage{*this};
};

TEST_F(ObserverFilterTest, TakesAPartOfThePayloadAsItsReplacementAndCountsEachWayApart) {
  answer = [](Packet& shown) {
    // The replacement points into the payload that it replaces, so the filter has to cope with the
    // overlap. "[voice]" at 7 bytes becomes "voice" at 5.
    shown = {shown.buffer + 1, shown.size - 2};
    return true;
  };
  audio_packet_t sent{{.ts = tick_ms() - 7, .payload = "[voice]"}, /*info=*/0, /*regular=*/1};
  video_packet_t received{{.uid = 7, .payload = "[picture]"}};
  EXPECT_EQ(stage.filter(sent), kPassPacket);
  EXPECT_EQ(stage.filter(received), kPassPacket);

  EXPECT_THAT(std::tie(sent.payload, sent.length), FieldsAre("voice", 5));
  EXPECT_THAT(std::tie(received.payload, received.length), FieldsAre("picture", 7));
  // Each take gives a count and a time: the sent packet was stamped 7 ms ago.
  EXPECT_THAT(stage.sentAudio.take(), FieldsAre(1, 7));
  EXPECT_THAT(stage.receivedVideo.take(), FieldsAre(1, 0));
}

TEST_F(ObserverFilterTest, DropsAReplacementThatNoPacketCanHold) {
  const unsigned char byte = 0;
  // The second is 65536 bytes, one more than the 16-bit length can tell. Only one byte exists
  // behind it, so it must be refused before it is read.
  for (const Packet replacement : {Packet{nullptr, 5}, Packet{&byte, UINT16_MAX + 1}}) {
    answer = [&](Packet& shown) {
      shown = replacement;
      return true;
    };
    video_packet_t packet{{.payload = "picture"}};
    EXPECT_EQ(stage.filter(packet), kConsumePacket);
  }
  // A packet that was dropped is not counted as sent.
  EXPECT_EQ(stage.sentVideo.take().count, 0);
}

}  // namespace
}  // namespace sorvan::test
