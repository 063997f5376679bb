/*
 * Feeds packets to a dispatcher along its two routes and checks which handler gets them. Whole
 * packets go in as bytes and are parsed by the dispatcher, while receiveFrame() imitates a network
 * read that already knows the uri and the sender. The fixture binds its own handler on
 * construction, and that handler records the value, the sender's address pointer and the datagram
 * flag.
 */
#include "commons/packet/event_dispatcher.h"

#include <memory>

#include <gmock/gmock.h>

#include "commons/net/ip_address.h"
#include "tests/support/hex.h"
#include "tests/support/log_capture.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

struct PNumber : packet_of<PNumber, Service::relay, 3> {
  uint32_t value = 0;

  static auto fields(auto& self) { return std::tie(self.value); }
};

class EventDispatcherTest : public testing::Test {
 protected:
  // Bound before any test body runs, so a handler that a test adds for the same uri comes second.
  EventDispatcherTest() { dispatcher_->bind(this, &EventDispatcherTest::onNumber); }

  void onNumber(const PNumber& number, const ip::sockaddr_t* from, bool isDatagram) {
    received_.emplace_back(number.value, from, isDatagram);
  }

  void receiveFrame(uint16_t uri, const char* hex) {
    const std::string bytes = fromHex(hex);
    // The reader starts behind the length field; service and uri are handed over separately.
    unpacker in(bytes, wire::kLengthSize);
    dispatcher_->dispatch(server_, in, 1, uri, /*is_datagram=*/false);
  }

  LogCapture logged_;
  const ip::sockaddr_t server_{};
  std::unique_ptr<event_dispatcher> dispatcher_ = std::make_unique<event_dispatcher>();
  std::vector<std::tuple<uint32_t, const ip::sockaddr_t*, bool>> received_;
};

TEST_F(EventDispatcherTest, TheFirstHandlerOfAUriGetsItsPacketsWhateverTheService) {
  dispatcher_->bind<PNumber>([](const PNumber&) { FAIL(); });
  // Service 0x63 is not the one PNumber declares, yet uri 3 is enough to find the handler.
  dispatcher_->dispatch(fromHex("0a00 6300 0300 05000000"));
  receiveFrame(3, "0a00 0100 0300 06000000");
  EXPECT_THAT(received_, ElementsAre(FieldsAre(5, nullptr, true), FieldsAre(6, &server_, false)));
}

TEST_F(EventDispatcherTest, AShortPacketIsDroppedOnlyWhenItCameFromTheNetwork) {
  // The value has two of its four bytes. From the network the packet is dropped; dispatched as
  // whole bytes, it is delivered with the value 0.
  receiveFrame(3, "0800 0100 0300 0600");
  dispatcher_->dispatch(fromHex("0800 0100 0300 0500"));
  EXPECT_THAT(received_, ElementsAre(FieldsAre(0, nullptr, true)));
}

TEST_F(EventDispatcherTest, LogsWhatItCannotDeliver) {
  // Four bytes cannot hold the six-byte header, which is an error, while an unknown uri is just a
  // warning.
  dispatcher_->dispatch(fromHex("0400 0100"));
  dispatcher_->dispatch(fromHex("0600 0100 0800"));
  receiveFrame(9, "0600 0100 0900");
  EXPECT_TRUE(received_.empty());
  EXPECT_THAT(logged_.lines(LogLevel::error), ElementsAre("incomplete packet: length=4"));
  EXPECT_THAT(logged_.lines(LogLevel::warning), ElementsAre("unrecognized uri 8", "unrecognized uri 9"));
}

TEST_F(EventDispatcherTest, AHandlerMayDestroyTheDispatcher) {
  // A new dispatcher is needed because the fixture's handler would otherwise be first for this
  // uri.
  dispatcher_ = std::make_unique<event_dispatcher>();
  dispatcher_->bind<PNumber>([this](const PNumber& number) {
    dispatcher_.reset();
    // The packet is used after the dispatcher is gone, so neither it nor the running handler may
    // be owned by the dispatcher alone.
    onNumber(number, nullptr, true);
  });
  receiveFrame(3, "0a00 0100 0300 06000000");
  EXPECT_EQ(received_.size(), 1);
}

}  // namespace
}  // namespace sorvan::test
