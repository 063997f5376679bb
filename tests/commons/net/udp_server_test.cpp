/*
 * Sends datagrams between two UDP sockets on the loopback and checks what reaches the handler, the
 * counters and the log. The sender is opened before each test; a test then opens the server with
 * its own handler, which also stores the address to send to, and settle() lets the loop deliver.
 * Some tests reach below the class to the raw descriptor, to provoke a kernel error or to take a
 * datagram away before the server reads it.
 */
#include "commons/net/udp_server.h"

#include <stdexcept>
#include <vector>

#include <event2/event.h>
#include <gmock/gmock.h>

#include "commons/lifetime/c_handle.h"
#include "sorvan/error_code.h"
#include "tests/commons/net/socket_helpers.h"
#include "tests/support/log_capture.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;

class UdpServerTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sender.open({}, AF_INET)); }

  // The port is known only once the socket is open, so the address is read afresh after each open.
  void open(udp_server::packet_handler handler) {
    ASSERT_TRUE(server->open(std::move(handler), AF_INET));
    address = ip::to_address("127.0.0.1", server->local_port());
  }

  // Asks each descriptor for its local address and returns the first whose port is the server's.
  // Files and closed descriptors fail in getsockname and are passed over; the server must be open,
  // and -1 means nothing matched.
  int serverDescriptor() const {
    for (int descriptor = 0; descriptor < kDescriptorsToSearch; ++descriptor) {
      ip::sockaddr_t local;
      socklen_t length = sizeof local;
      if (getsockname(descriptor, &local.any, &length) == 0 && local.port() == server->local_port()) return descriptor;
    }
    return -1;
  }

  // Makes the kernel report an error on the server's socket, as it does only for a socket that is connected.
  void provokeReceiveError() {
    // The sender stays closed afterwards, so a test cannot send with it after this call.
    sender.close();
    const auto nobody = ip::to_address("127.0.0.1", 1);
    // With nobody on port 1, the loopback answers the message with port unreachable, which a
    // connected socket reports as ECONNREFUSED on its next receive.
    ASSERT_EQ(connect(serverDescriptor(), &nobody.any, nobody.length()), 0);
    server->send_message(nobody, PNote("anyone?"));
    ASSERT_TRUE(runUntil([&] { return log.count(LogLevel::warning, "failed to receive data on udp") > 0; }));
  }

  LogCapture log;
  TestLoop loop;
  udp_server sender{loop};
  // Held by pointer so that a test can destroy or replace it; the loop is declared earlier and so
  // outlives both sockets.
  std::unique_ptr<udp_server> server = std::make_unique<udp_server>(loop);
  ip::sockaddr_t address;
};

TEST_F(UdpServerTest, CarriesAPacketAndCountsIt) {
  const int inheritable = countInheritableDescriptors();
  std::string note;
  open([&](udp_server&, const ip::sockaddr_t& from, unpacker& in, uint16_t serverType, uint16_t uri) {
    EXPECT_EQ(from, ip::to_address("127.0.0.1", sender.local_port()));
    EXPECT_EQ(serverType, 1);
    EXPECT_EQ(uri, 17);
    note = readNote(in);
  });

  uint16_t length = 0;
  EXPECT_EQ(sender.send_message_sized(address, PNote("hello"), length), 0);
  settle();

  EXPECT_EQ(note, "hello");
  EXPECT_EQ(length, 13);
  const auto& traffic = loop.traffic;
  // Each 13-byte note counts 28 more for the IPv4 and UDP headers, 20 + 8, which makes 41.
  EXPECT_THAT((std::array{traffic.tx_bytes, traffic.tx_packets, traffic.rx_bytes, traffic.rx_packets}),
              ElementsAre(41, 1, 41, 1));
  EXPECT_EQ(countInheritableDescriptors(), inheritable);
}

TEST_F(UdpServerTest, HandsOnOnlyWholePacketsWithinTheMtu) {
  // `size` is the real length of the datagram, `declared` what its first two bytes claim, and a
  // null complaint means that the handler gets it.
  struct Case {
    size_t size;
    uint16_t declared;
    const char* complaint;
  };
  // Six bytes is the least and 1500 the most that passes. Claiming more than has arrived is
  // refused, 100 against 80, while extra bytes behind the declared length are accepted, 80 against
  // 100.
  constexpr Case kCases[] = {
      {2, 2, "received 2 bytes, too short"},
      {5, 5, "received 5 bytes, too short"},
      {6, 6, nullptr},
      {80, 100, "packet length 100 exceeded data length 80!"},
      {100, 80, nullptr},
      {1500, 1500, nullptr},
      {1501, 1501, "receive 1501 packet > MTU"},
      {60000, 6, "receive 60000 packet > MTU"},
  };
  std::vector<size_t> lengths;
  // This is the length of the whole datagram, not the declared one, so the 100-byte case is
  // recorded as 100.
  open([&](auto&, auto&, unpacker& in, auto, auto) { lengths.push_back(in.length()); });

  for (const Case& each : kCases) {
    std::string datagram(each.size, '\0');
    // Copied in the machine's byte order, which matches the packet format on little-endian hosts.
    std::memcpy(datagram.data(), &each.declared, sizeof each.declared);
    ASSERT_EQ(sender.send_buffer(address, datagram), 0);
    settle();
    // Refused datagrams are counted as well, so this holds for every case.
    EXPECT_EQ(loop.traffic.last_rx_size, each.size + 28);
    if (each.complaint != nullptr) {
      EXPECT_EQ(log.count(LogLevel::warning, each.complaint), 1) << each.complaint;
    }
  }
  EXPECT_THAT(lengths, ElementsAre(6, 100, 1500));
}

TEST_F(UdpServerTest, AHandlerMayCloseOrDestroyTheServerAndReadOn) {
  // Closing comes first because the server object survives it and can be opened again; after
  // destroying it, nothing is left to open.
  for (const bool destroy : {false, true}) {
    std::vector<std::string> notes;
    // The captured string is long enough to live on the heap. Reading it after the server is gone
    // shows that the handler and the packet stay alive until the call returns.
    open([&, capture = std::string(64, '!')](auto&, auto&, unpacker& in, auto, auto) {
      destroy ? server.reset() : server->close();
      notes.push_back(readNote(in) + capture.front());
    });
    sender.send_message(address, PNote("first"));
    // Already waiting in the socket when the first handler runs, and it must not be delivered any
    // more.
    sender.send_message(address, PNote("second"));
    settle();
    EXPECT_THAT(notes, ElementsAre("first!"));
  }
}

TEST_F(UdpServerTest, AHandlerThatThrowsLosesOnlyItsOwnPacket) {
  // The note becomes the exception's text, so the log shows which packet each error belongs to and
  // that the second was still delivered.
  open([](auto&, auto&, unpacker& in, auto, auto) { throw std::runtime_error(readNote(in)); });
  sender.send_message(address, PNote("first"));
  sender.send_message(address, PNote("second"));
  settle();
  EXPECT_THAT(log.lines(LogLevel::error),
              ElementsAre("udp_socket: uncaught exception: first", "udp_socket: uncaught exception: second"));
}

TEST_F(UdpServerTest, RefusesToSendWhatItCannot) {
  open({});
  EXPECT_EQ(sender.send_message(address, PNote(std::string(70'000, 'x'))), -kErrNetworkDown);
  EXPECT_EQ(sender.set_socket_buffer_size(1 << 20), 0);

  sender.close();
  uint16_t length = 0;
  EXPECT_EQ(sender.send_message_sized(address, PNote("hello"), length), -kErrNetworkDown);
  // The packed size is reported even though the send itself failed, while the traffic counters
  // stay at zero.
  EXPECT_EQ(length, 13);
  EXPECT_EQ(sender.set_socket_buffer_size(1 << 20), -EBADF);
  EXPECT_EQ(loop.traffic.tx_packets, 0);
}

TEST_F(UdpServerTest, AReceiveErrorClosesTheSocket) {
  open({});
  // No error handler was given, so the server closes the socket by itself.
  provokeReceiveError();
  EXPECT_FALSE(server->is_open());
}

// As when the kernel drops a datagram with a bad checksum only once it is asked for it.
TEST_F(UdpServerTest, FindingNothingToReadIsNoError) {
  open([](auto&, auto&, auto&, auto, auto) { ADD_FAILURE() << "the datagram was not taken first"; });
  // Added after the server's own event, this one is told first of the same datagram.
  bool taken = false;
  const auto take = [](evutil_socket_t descriptor, short, void* flag) {
    std::array<char, 64> datagram;
    *static_cast<bool*>(flag) = recv(descriptor, datagram.data(), datagram.size(), 0) > 0;
  };
  // Watches the same descriptor as the server. Being local, the event is freed before the loop it
  // belongs to.
  const c_handle<event, event_free> thief(event_new(loop.base(), serverDescriptor(), EV_READ, take, &taken));
  ASSERT_EQ(event_add(thief.get(), nullptr), 0);

  sender.send_message(address, PNote("taken"));
  settle();

  // Without this check the test would also pass if the server had simply found no event.
  EXPECT_TRUE(taken);
  EXPECT_TRUE(server->is_open());
  EXPECT_EQ(log.count(LogLevel::warning, "failed to receive data"), 0);
}

TEST_F(UdpServerTest, AnErrorHandlerDecidesAboutTheSocket) {
  int error = 0;
  server = std::make_unique<udp_server>(loop, [&](udp_server&, int code) { error = code; });
  open({});
  provokeReceiveError();
  // The handler receives the positive errno value, and since it leaves the socket alone, the
  // socket stays open.
  EXPECT_EQ(error, ECONNREFUSED);
  EXPECT_TRUE(server->is_open());
}

}  // namespace
}  // namespace sorvan::test
