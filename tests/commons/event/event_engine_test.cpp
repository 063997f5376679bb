/*
 * Runs the event loop against real sockets: binding UDP ports with retries, serving an attached
 * stream socket, and getting through a shortage of descriptors or a vanished peer. TestLoop is
 * driven by settle(), while the signal test runs a plain event_engine until it has nothing left to
 * do.
 */
#include "commons/event/event_engine.h"

#include <csignal>
#include <vector>

#include <event2/buffer.h>
#include <event2/bufferevent.h>
#include <gmock/gmock.h>

#include "tests/commons/net/socket_helpers.h"
#include "tests/support/descriptor_shortage.h"
#include "tests/support/log_capture.h"

namespace sorvan::test {
namespace {

// Echoes whatever arrives by moving the input buffer to the output, and notes in ended when the
// connection is over.
struct Connection : tcp_listener {
  void on_read(bufferevent* connection) override {
    bufferevent_write_buffer(connection, bufferevent_get_input(connection));
  }
  void on_event(bufferevent*, short events) override { ended = ends_connection(events); }

  bool ended = false;
};

TEST(EventEngineTest, IsMerelyInvalidWhenDescriptorsRunOut) {
  std::vector<bool> valid;
  // Only the two ends are certain: no engine without a spare descriptor, a working one with 15. In
  // between it may go either way, but the constructor must not crash.
  for (rlim_t spare = 0; spare < 16; ++spare) {
    valid.push_back(withSpareDescriptors(spare, [] { return event_engine().is_valid(); }));
  }
  EXPECT_FALSE(valid.front());
  EXPECT_TRUE(valid.back());
}

TEST(EventEngineTest, BindsTheNextPortWhenOneIsTaken) {
  TestLoop loop;
  const LogCapture log;
  std::string address;
  uint16_t taken = 0;
  // Port 0 lets the system choose, and the choice is written back to taken.
  const auto first = loop.create_udp_socket({}, AF_INET, address, taken, 1);

  uint16_t port = taken;
  EXPECT_FALSE(loop.create_udp_socket({}, AF_INET, address, port, 1)->is_bound());
  EXPECT_EQ(errno, EADDRINUSE);

  port = taken;
  // The last argument is the number of tries, each on the port after the one before. The warning
  // gives the tries left, starting with 20.
  EXPECT_TRUE(loop.create_udp_socket({}, AF_INET, address, port, 20)->is_bound());
  EXPECT_GT(port, taken);
  EXPECT_EQ(log.count(LogLevel::warning, "try 20 to bind on port " + std::to_string(taken) + " failed"), 1);
}

TEST(EventEngineTest, CountsPortsOnPastTheLastAndGivesUpWithoutAWord) {
  TestLoop loop;
  const LogCapture log;
  std::string address = "as it was";
  uint16_t port = 4000;
  EXPECT_FALSE(loop.create_udp_socket({}, AF_INET, address, port, 0)->is_bound());
  EXPECT_EQ(port, 4000);
  EXPECT_EQ(log.lines(), std::vector<std::string>{});

  // An AF_UNIX socket cannot bind here, so both tries are used up and the port ends at 4000 + 2.
  EXPECT_FALSE(loop.create_udp_socket({}, AF_UNIX, address, port, 2)->is_bound());
  EXPECT_EQ(port, 4002);
  EXPECT_EQ(log.count(LogLevel::warning, "try 2 to bind on port 4000 failed"), 1);
  EXPECT_EQ(log.count(LogLevel::warning, "try 1 to bind on port 4001 failed"), 1);
  EXPECT_EQ(address, "as it was");

  // Whoever holds the last port, the next try lets the system choose.
  uint16_t last = UINT16_MAX;
  const auto holder = loop.create_udp_socket({}, AF_INET, address, last, 1);
  port = UINT16_MAX;
  EXPECT_TRUE(loop.create_udp_socket({}, AF_INET, address, port, 2)->is_bound());
  EXPECT_NE(port, 0);
  // After 65535 the count wraps to 0, which asks the system for a port, and the port it gave is
  // what comes back.
  EXPECT_NE(port, UINT16_MAX);
}

TEST(EventEngineTest, ServesAnAttachedSocketUntilItEnds) {
  TestLoop loop;
  std::array<int, 2> ends{};
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends.data()), 0);
  Connection echo;
  ASSERT_EQ(loop.attach(ends[0], echo), 0);

  char byte = 0;
  ASSERT_EQ(write(ends[1], "x", 1), 1);
  settle();
  EXPECT_EQ(read(ends[1], &byte, 1), 1);
  EXPECT_EQ(byte, 'x');

  close(ends[1]);
  settle();
  EXPECT_TRUE(echo.ended);
  // The engine has closed the attached descriptor itself, so the test must not close it again.
  EXPECT_EQ(fcntl(ends[0], F_GETFD), -1);
}

// The signal would end this process.
TEST(EventEngineTest, AWriteToAVanishedPeerRaisesNoSignal) {
  // With the default action a SIGPIPE kills the process, so merely reaching the end proves much.
  // The earlier handler is kept to be put back.
  const auto inherited = std::signal(SIGPIPE, SIG_DFL);
  event_engine engine;
  std::array<int, 2> ends{};
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, ends.data()), 0);
  Connection echo;
  engine.attach(ends[0], echo);
  ASSERT_EQ(write(ends[1], "x", 1), 1);
  // The peer stays open but reads no more, so the echo of the byte already sent fails with a
  // broken pipe.
  shutdown(ends[1], SHUT_RD);

  engine.run();

  EXPECT_TRUE(echo.ended);
  sigset_t blocked;
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  EXPECT_EQ(sigismember(&blocked, SIGPIPE), 0);
  // std::signal returns the handler it replaces, so this line checks that the engine left the
  // default in place and restores the old one as well.
  EXPECT_EQ(std::signal(SIGPIPE, inherited), SIG_DFL);
  close(ends[1]);
}

}  // namespace
}  // namespace sorvan::test
