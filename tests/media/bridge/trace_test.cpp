/*
 * Checks the trace file and the callback that passes log lines on to an event handler. The log
 * service is shared by the whole process, so each test starts it on a file in its own folder and
 * stops it at the end. A line logged goes to the file and to the newest callback's handler, and
 * the thread that logs it runs the handler.
 */
#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#include <gmock/gmock.h>

#include "commons/log/log_service.h"
#include "media/bridge/chat_engine_library.h"
#include "media/bridge/log_callback.h"
#include "sorvan/event_handler_ex.h"
#include "tests/support/temp_folder.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

struct LogHandler : IRtcEngineEventHandlerEx {
  void onUnusedEvent34(int, const char* text, int length) override {
    // Records the line before afterLine runs, so that it is kept even when that throws or removes
    // the callback.
    lines.emplace_back(text, length);
    afterLine();
  }

  std::vector<std::string> lines;
  std::function<void()> afterLine = [] {};
};

class TraceTest : public testing::Test {
 protected:
  static constexpr uint32_t kMaxSize = 1000;

  void SetUp() override { ASSERT_TRUE(ChatEngineLibrary::startTrace(folder_.path("first.log"), kMaxSize)); }
  // Stops the service while the folder and the handler still exist, and lets the next test open
  // its own first file.
  void TearDown() override { stop_log_service(); }

  TempFolder folder_;
  LogHandler handler_;
};

TEST_F(TraceTest, KeepsTheFirstFileUntilToldToMoveToOneThatOpens) {
  // Starting again succeeds but changes nothing, as the service already has its file. Only
  // set_log_file moves it, and a move that fails leaves the old file in use.
  EXPECT_TRUE(ChatEngineLibrary::startTrace(folder_.path("ignored.log"), kMaxSize));
  EXPECT_NE(set_log_file(folder_.path("no/such/folder.log"), kMaxSize), 0);
  log(LogLevel::info, "one");
  EXPECT_EQ(set_log_file(folder_.path("second.log"), kMaxSize), 0);
  log(LogLevel::info, "two");

  EXPECT_THAT(folder_.read("first.log"), EndsWith("one\n"));
  EXPECT_THAT(folder_.read("second.log"), EndsWith("two\n"));
  EXPECT_FALSE(folder_.contains("ignored.log"));
}

TEST_F(TraceTest, TheFileStaysWithinItsLimitAndHoldsTheNewestLines) {
  for (int i = 0; i < 100; ++i) {
    log(LogLevel::info, "line %d.", i);
    // Checked after each line, because the limit must hold at any moment and not just at the end.
    ASSERT_LE(folder_.read("first.log").size(), kMaxSize);
  }
  EXPECT_THAT(folder_.read("first.log"), AllOf(EndsWith("line 99.\n"), Not(HasSubstr("line 0."))));
}

TEST_F(TraceTest, TheNewestCallbackGetsTheLinesWhateverBecomesOfOlderOnes) {
  LogHandler newer;
  auto olderCallback = createLogCallback(&handler_);
  log(LogLevel::info, "one");
  auto newerCallback = createLogCallback(&newer);
  // The older callback goes while a newer one is in place, and must not take that one's
  // registration with it.
  olderCallback.reset();
  log(LogLevel::info, "two");

  EXPECT_THAT(handler_.lines, ElementsAre(EndsWith("one")));
  EXPECT_THAT(newer.lines, ElementsAre(EndsWith("two")));

  stop_log_service();
  // A callback may outlive the service, but none can be created once it has stopped.
  newerCallback.reset();
  EXPECT_EQ(createLogCallback(&newer), nullptr);
}

TEST_F(TraceTest, AHandlerMayLogAndRemoveItself) {
  auto callback = createLogCallback(&handler_);
  handler_.afterLine = [&] {
    log(LogLevel::info, "from the handler");
    // Removal waits for a line that is being passed, so it must recognize its own thread or it
    // would wait for itself. The line logged from the handler does not come back to it, and "two"
    // finds it gone.
    callback.reset();
  };
  log(LogLevel::info, "one");
  log(LogLevel::info, "two");

  EXPECT_THAT(handler_.lines, ElementsAre(EndsWith("one")));
}

TEST_F(TraceTest, AHandlersExceptionIsLoggedAndTheNextLineStillReachesIt) {
  const auto callback = createLogCallback(&handler_);
  handler_.afterLine = [] { throw std::runtime_error("clumsy"); };
  log(LogLevel::info, "one");
  log(LogLevel::info, "two");

  EXPECT_THAT(handler_.lines, ElementsAre(EndsWith("one"), EndsWith("two")));
  EXPECT_THAT(folder_.read("first.log"), HasSubstr("clumsy"));
}

TEST_F(TraceTest, RemovalWaitsForTheLineThatAnotherThreadIsPassing) {
  std::promise<void> entered;
  std::atomic<bool> isRemoving = false;
  std::atomic<bool> hasLeft = false;
  // Stays inside the handler until the removal is about to begin, then spends time logging. If
  // reset returned without waiting, hasLeft would most likely still be false. The lines logged
  // here must not reach this handler again, as a promise can be set only once.
  handler_.afterLine = [&] {
    entered.set_value();
    while (!isRemoving) std::this_thread::yield();
    for (int i = 0; i < 1000; ++i) log(LogLevel::info, "taking its time");
    hasLeft = true;
  };
  auto callback = createLogCallback(&handler_);
  // Declared last, so it is joined before the things that the handler uses are destroyed.
  const std::jthread logger([] { log(LogLevel::info, "one"); });

  entered.get_future().wait();
  isRemoving = true;
  callback.reset();
  EXPECT_TRUE(hasLeft);
}

}  // namespace
}  // namespace sorvan::test
