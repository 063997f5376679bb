/*
 * Drives a TCP client against a hand-played peer on the loopback and checks what its owner is
 * told. The fixture is the owner: callbacks append short words or packet texts to one list, and
 * hear() runs the loop until enough has arrived, then empties the list. Timers are moved with
 * advance(), so keep-alives and idle limits need no real waiting. Setting closeOn or destroyOn
 * makes the owner close or destroy the client inside the named callback, where reentrancy mistakes
 * would show.
 */
#include "commons/net/tcp_client.h"

#include <vector>

#include <gmock/gmock.h>

#include "sorvan/error_code.h"
#include "tests/commons/net/socket_helpers.h"
#include "tests/support/hex.h"
#include "tests/support/log_capture.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The client is declared after the loop and the peer, so it is destroyed before the loop it refers
// to.
class TcpClientTest : public testing::Test, tcp_client_listener {
 protected:
  // An earlier client is replaced, and so destroyed, once the new one has been built.
  void create(const ip::sockaddr_t& server, bool timeoutEnabled = true) {
    client = std::make_unique<tcp_client>(loop, server, static_cast<tcp_client_listener&>(*this), timeoutEnabled);
  }

  // Leaves a connected client and an empty list, since hear() takes the "up" away. Calling it
  // again starts over with a new client, and accept() hangs up the old connection.
  void connect(bool timeoutEnabled = true) {
    create(peer.address(), timeoutEnabled);
    ASSERT_TRUE(client->connect());
    peer.accept();
    ASSERT_THAT(hear(1), ElementsAre("up"));
  }

  // What the owner has been told since the last call, once that is at least `count` things.
  std::vector<std::string> hear(size_t count = 0) {
    EXPECT_TRUE(runUntil([&] { return heard_.size() >= count; }));
    return std::exchange(heard_, {});
  }

  LogCapture log;
  TestLoop loop;
  TcpPeer peer{loop};
  std::unique_ptr<tcp_client> client;
  std::string destroyOn;
  std::string closeOn;

 private:
  void on_connect(tcp_client&, bool connected) override { note(connected ? "up" : "down"); }
  void on_keep_alive(tcp_client&) override { note("keep-alive"); }
  void on_error(tcp_client&) override { note("error"); }
  void on_packet(tcp_client&, unpacker& in, uint16_t serverType, uint16_t uri) override {
    EXPECT_EQ(serverType, 1);
    EXPECT_EQ(uri, 17);
    // The reaction comes before the read, so the packet's bytes must stay valid even after the
    // client has been closed or destroyed.
    react("packet");
    heard_.push_back(readNote(in));
  }

  void note(const std::string& event) {
    react(event);
    heard_.push_back(event);
  }

  void react(const std::string& event) {
    if (event == closeOn) client->close();
    if (event == destroyOn) client.reset();
  }

  std::vector<std::string> heard_;
};

TEST_F(TcpClientTest, FramesArriveWholeHoweverTheStreamIsCut) {
  connect();
  const std::string stream = noteBytes("first") + noteBytes("") + noteBytes("third");
  // The stream is 13 + 8 + 13 = 34 bytes, cut into pieces of 1, then 2, up to all 34 at once. Cuts
  // thus fall inside headers, inside lengths and between frames.
  for (size_t pieceSize = 1; pieceSize <= stream.size(); ++pieceSize) {
    for (size_t at = 0; at < stream.size(); at += pieceSize) peer.send(stream.substr(at, pieceSize));
    EXPECT_THAT(hear(3), ElementsAre("first", "", "third")) << pieceSize;
  }

  // Header and text length take 8 bytes, so the frame is 65,535 bytes, the most a 16-bit length
  // can declare. The plain comparison below keeps a failure from printing the whole text.
  const std::string longest(65'535 - 8, 'x');
  peer.send(noteBytes(longest));
  EXPECT_TRUE(hear(1) == std::vector{longest});
}

TEST_F(TcpClientTest, CountsEachTurnOfTheReadLoop) {
  connect();
  peer.send(noteBytes("10") + noteBytes("twenty bytes"));
  hear(2);
  // The frames are 10 and 20 bytes long. The expected 50 is more than the 30 sent because the
  // second frame is counted in both turns.
  EXPECT_EQ(loop.traffic.rx_bytes, 30 + 20);
  EXPECT_EQ(loop.traffic.rx_packets, 2);

  loop.traffic = {};
  peer.send(fromHex("0a00"));
  // Two bytes of a ten-byte frame bring no callback, so the test waits for the counter instead of
  // hear().
  ASSERT_TRUE(runUntil([&] { return loop.traffic.rx_packets > 0; }));
  EXPECT_EQ(loop.traffic.rx_bytes, 2 + 40);
  EXPECT_EQ(loop.traffic.last_rx_size, 40);
}

TEST_F(TcpClientTest, AFrameShorterThanAHeaderEndsTheConnection) {
  // The declared lengths are 0 and 5, both below the six-byte header. The note sent behind them
  // must not be taken for the start of a new frame.
  for (const char* frame : {"0000 01", "0500 0100 11"}) {
    connect();
    peer.send(fromHex(frame) + noteBytes("never read"));
    EXPECT_THAT(hear(1), ElementsAre("error"));
    EXPECT_TRUE(client->is_closed());
  }
}

TEST_F(TcpClientTest, SendsOnlyWhileConnectedAndOnlyWhatFits) {
  const int inheritable = countInheritableDescriptors();
  create(peer.address());
  ASSERT_TRUE(client->connect());
  // A message sent too early is refused and not queued: the peer later receives "hello" first.
  EXPECT_EQ(client->send_message(PNote("early")), -kErrNetworkDown);
  // A second connect() during an attempt succeeds without opening another connection, which the
  // log line and the missing second caller confirm.
  EXPECT_TRUE(client->connect());
  EXPECT_EQ(log.count(LogLevel::info, "ignore tcp_client connect @ status 1"), 1);
  peer.accept();
  hear(1);
  EXPECT_FALSE(peer.hasCaller());

  // Too long for a 16-bit length, so it fails before anything is written and the connection stays
  // usable.
  EXPECT_EQ(client->send_message(PNote(std::string(70'000, 'x'))), -kErrNetworkDown);
  EXPECT_EQ(client->send_message(PNote("hello")), 0);
  EXPECT_EQ(client->send_buffer("raw"), 0);

  EXPECT_EQ(peer.receiveThrough("raw"), noteBytes("hello") + "raw");
  // Each of the two sends counts 40 bytes on top of its payload: 13 + 40 for the note and 3 + 40
  // for the raw text.
  EXPECT_EQ(loop.traffic.tx_bytes, 13 + 40 + 3 + 40);
  EXPECT_EQ(countInheritableDescriptors(), inheritable);
}

TEST_F(TcpClientTest, ReportsAResetAndARefusalOnceEach) {
  connect();
  peer.resetConnection();
  // Both this write and the pending read can run into the reset, yet the owner must hear of it
  // once.
  client->send_message(PNote("into the void"));
  EXPECT_THAT(hear(1), ElementsAre("error"));
  EXPECT_TRUE(client->is_closed());

  peer.stopListening();
  client->connect();
  EXPECT_THAT(hear(1), ElementsAre("down"));
  EXPECT_TRUE(client->is_closed());
}

TEST_F(TcpClientTest, AnAttemptThatCannotStartLeavesTheClientIdle) {
  // One address is refused by the kernel on the spot, the other has no family. The second call has
  // to fail like the first, which shows that the client went back to idle; two servers with two
  // calls each give the four log lines.
  for (const auto& server : {ip::to_address(kUnroutableAddress, 80), ip::sockaddr_t{}}) {
    create(server);
    EXPECT_FALSE(client->connect());
    EXPECT_FALSE(client->connect());
  }
  EXPECT_EQ(log.count(LogLevel::error, "Failed to connect"), 4);
}

TEST_F(TcpClientTest, AsksForKeepAlivesAndReplacesAnIdleConnection) {
  connect();
  advance(9s);
  EXPECT_THAT(hear(), ElementsAre("keep-alive", "keep-alive", "keep-alive"));

  // Incoming data restarts the idle count: ten more quiet seconds pass without harm, and the
  // eleventh replaces the connection.
  peer.send(noteBytes("alive"));
  hear(1);
  advance(10s);
  EXPECT_THAT(hear(), testing::Each("keep-alive"));

  advance(1s);
  peer.accept();
  ASSERT_TRUE(runUntil([&] { return client->is_connected(); }));
  // Keep-alives may be mixed in with these two, hence the superset.
  EXPECT_THAT(hear(), testing::IsSupersetOf({"down", "up"}));
}

TEST_F(TcpClientTest, StaysAsItIsWithoutTheTimeOutOrOnceClosed) {
  connect(/*timeoutEnabled=*/false);
  advance(1min);
  EXPECT_THAT(hear(), testing::Each("keep-alive"));

  connect();
  // The owner closes while being told that the idle connection is down, so no new attempt may
  // follow.
  closeOn = "down";
  advance(1min);
  EXPECT_TRUE(client->is_closed());
  EXPECT_FALSE(peer.hasCaller());
  const std::string stopped = "TCP connection to " + client->server_text() + " stopped";
  EXPECT_EQ(log.count(LogLevel::info, stopped), 1);

  ASSERT_TRUE(client->connect());
  client->close();
  advance(1min);
  // Closing a closed client logs nothing more, so the count rises from 1 to 2 and not to 3.
  client->close();
  advance(1min);
  EXPECT_EQ(log.count(LogLevel::info, stopped), 2);
}

TEST_F(TcpClientTest, ClosingInsideAPacketDropsThoseBehindIt) {
  connect();
  closeOn = "packet";
  // Both frames go out in one write, so the second can already be buffered when the first closes
  // the client.
  peer.send(noteBytes("first") + noteBytes("second"));
  EXPECT_THAT(hear(1), ElementsAre("first"));
}

TEST_F(TcpClientTest, TheOwnerMayDestroyTheClientInsideAnyCallback) {
  // Each entry pairs a callback with what brings it about. "up" needs nothing, because connect()
  // already causes it.
  const std::vector<std::pair<std::string, std::function<void()>>> cases = {
      {"up", [] {}},
      {"packet", [&] { peer.send(noteBytes("first") + noteBytes("second")); }},
      {"keep-alive", [] { advance(1s); }},
      {"error", [&] { peer.hangUp(); }},
      {"down", [] { advance(12s); }},
  };
  for (const auto& [event, provoke] : cases) {
    destroyOn = event;
    connect();
    provoke();
    ASSERT_TRUE(runUntil([&] { return !client; })) << event;
    hear();
    // A minute of further time would fire any timer the destroyed client had left behind.
    advance(1min);
    EXPECT_THAT(hear(), IsEmpty()) << event;
  }

  // destroyOn is still "down" from the last case. The failure is reported inside connect(), so the
  // client is destroyed while that call is running, and it must still return false.
  create(ip::to_address(kUnroutableAddress, 80));
  EXPECT_FALSE(client->connect());
  EXPECT_FALSE(client);
}

// The leak checker is the judge.
TEST_F(TcpClientTest, LeavesNothingBehindInALoopThatNeverRunsAgain) {
  peer.stopListening();
  create(peer.address());
  client->connect();
  // The attempt is still pending here and the loop does not turn again, so everything has to be
  // released by the destructor itself.
  client.reset();
  EXPECT_THAT(log.lines(LogLevel::error), IsEmpty());
}

}  // namespace
}  // namespace sorvan::test
