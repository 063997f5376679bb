/*
 * Creates, initializes and releases engines in many ways and checks that nothing stays behind and
 * that a failed start can be repeated. Threads and descriptors are counted from /proc, and heap
 * bytes through a sanitizer where there is one. BusyHandler keeps an engine inside its first
 * event, so that a release can be made at exactly that moment. The counts compare a state before
 * with one after, so the ended threads have to be gone before the descriptors and bytes are read.
 */
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "tests/end_to_end/application.h"
#include "tests/support/descriptor_shortage.h"
#include "tests/support/patience.h"
#include "tests/support/thread_stack_size.h"

// Only a sanitizer knows the exact figure.
extern "C" [[gnu::weak]] size_t __sanitizer_get_current_allocated_bytes();

namespace sorvan::test {
namespace {

// Listing /proc/self/fd opens a descriptor that is itself counted. This happens in each count, so
// differences remain exact.
ptrdiff_t entriesOf(const char* folder) { return std::distance(std::filesystem::directory_iterator(folder), {}); }
ptrdiff_t threads() { return entriesOf("/proc/self/task"); }
ptrdiff_t descriptors() { return entriesOf("/proc/self/fd"); }

// The C library caches the stacks of ended threads, each with a table on the heap. A stack that is larger than the
// whole cache pushes them all out.
void emptyThreadStackCache() {
  // This is 128 MiB. The size applies to the thread created below while this object lives.
  const ThreadStackSize larger(size_t{128} << 20);
  std::thread([] {}).join();
}

ptrdiff_t allocatedBytes() {
  emptyThreadStackCache();
  // Without a sanitizer the weak symbol is null and the answer is zero, which makes a comparison
  // of two such figures hold trivially.
  return __sanitizer_get_current_allocated_bytes != nullptr ? __sanitizer_get_current_allocated_bytes() : 0;
}

// A thread that was let go ends by itself, and even a joined one is listed for a moment longer.
bool threadsComeDownTo(ptrdiff_t count) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (threads() > count && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  // Counts once more, so that running into the deadline gives false unless the threads ended at
  // the last moment.
  return threads() <= count;
}

// Stays in its first event, doing something there.
class BusyHandler : public IRtcEngineEventHandlerEx {
 public:
  explicit BusyHandler(std::function<void()> work) : work_(std::move(work)) {}

  void awaitEntry() { await(Stage::inside); }
  void awaitExit() { await(Stage::left); }

  void onApiCallExecuted(const char* /*api*/, int /*result*/) override {
    // Only the first event does the work, and later ones return at once. The unlocked read relies
    // on events coming from one thread, as only this callback changes the stage.
    if (stage_ != Stage::before) return;
    reach(Stage::inside);
    work_();
    reach(Stage::left);
  }

 private:
  // The order matters because await accepts any later stage too. A handler that has already left
  // satisfies awaitEntry as well.
  enum class Stage { before, inside, left };

  void reach(Stage stage) {
    const std::lock_guard lock(mutex_);
    stage_ = stage;
    changed_.notify_all();
  }

  void await(Stage stage) {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(changed_.wait_for(lock, kPatience, [&] { return stage_ >= stage; }));
  }

  std::function<void()> work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Stage stage_ = Stage::before;
};

class LifetimeTest : public ApplicationTest {
 protected:
  // Returns the engine, so that a call such as release can follow in the same expression.
  IRtcEngineEx& join(IRtcEngineEx& joining, IRtcEngineEventHandlerEx& handler) {
    EXPECT_EQ(joining.initializeEx(initParams(handler, folder)), kOk);
    EXPECT_EQ(joining.joinChannel(nullptr, "lobby", nullptr, 1), kOk);
    return joining;
  }

  void releaseWhileTheHandlerIsStuck() {
    std::promise<void> released;
    // This release only takes the engine out of its smart pointer. The one further down is the
    // engine's own.
    IRtcEngineEx& doomed = *createEngine().release();
    // A std::function must be copyable, and a plain future is not, hence the shared one.
    BusyHandler handler([&doomed, resume = released.get_future().share()] {
      resume.wait();
      EXPECT_EQ(doomed.leaveChannel(), -kErrNotInitialized);
    });
    join(doomed, handler);
    handler.awaitEntry();
    // This must return while the handler is stuck. If it waited for the handler, neither would go
    // on, because the promise is fulfilled only afterwards.
    doomed.release();
    released.set_value();
    // The handler lives on this stack frame, so the function may not return while the event is
    // still running in it.
    handler.awaitExit();
  }

  void releaseAndWaitWhileTheHandlerCallsIn() {
    IRtcEngineEx& doomed = *createEngine().release();
    int lastResult = kOk;
    BusyHandler handler([&] {
      bool enabled = false;
      while (lastResult == kOk) lastResult = parametersOf(doomed)->getBool("rtc.video.enabled", enabled);
    });
    join(doomed, handler);
    handler.awaitEntry();
    // When this returns, the handler has finished, so lastResult can be read without a lock. The
    // handler's loop ends only when a call is refused, which the release has to bring about while
    // it waits.
    doomed.releaseAndWait();
    EXPECT_EQ(lastResult, -kErrNotInitialized);
  }

  void releaseInEveryWay() {
    join(*createEngine().release(), idleHandler()).release();
    join(*createEngine().release(), idleHandler()).releaseAndWait();
    releaseWhileTheHandlerIsStuck();
    releaseAndWaitWhileTheHandlerCallsIn();
  }

  // Never destroyed, since a release that does not wait may leave an event under way.
  static IRtcEngineEventHandlerEx& idleHandler() {
    static auto& handler = *new IRtcEngineEventHandlerEx;
    return handler;
  }
};

TEST_F(LifetimeTest, ThreeHundredEnginesLeaveNothingBehind) {
  // Each round uses up four engines, one for each way of releasing, so 75 rounds make 300.
  constexpr int kRounds = 300 / 4;
  // What the process sets up once, a sanitizer's own thread for one, is no leak.
  std::thread([] {}).join();
  const auto threadsBefore = threads();
  // One round goes ahead of the measurements, so that what is set up on first use is already part
  // of the figures before.
  releaseInEveryWay();
  ASSERT_TRUE(threadsComeDownTo(threadsBefore));
  const auto descriptorsBefore = descriptors();
  const auto bytesBefore = allocatedBytes();

  for (int round = 0; round < kRounds; ++round) releaseInEveryWay();

  EXPECT_TRUE(threadsComeDownTo(threadsBefore));
  EXPECT_EQ(descriptors(), descriptorsBefore);
  EXPECT_EQ(allocatedBytes(), bytesBefore);
}

TEST_F(LifetimeTest, ASecondInitializationChangesNothing) {
  ASSERT_EQ(engine->initialize({.eventHandler = &events, .vendorKey = kApplicationKey}), kOk);
  EventRecorder ignored;
  // The second call reports success but is ignored, its missing key included: the join below still
  // works, and the second recorder hears nothing.
  EXPECT_EQ(engine->initialize({.eventHandler = &ignored}), kOk);
  EXPECT_EQ(engine->joinChannel(nullptr, "lobby", nullptr, 1), kOk);
  EXPECT_TRUE(executed("rtc.api.join_channel"));
  EXPECT_EQ(events.count(Event::apiCallExecuted, "rtc.api.start_engine"), 1);
  EXPECT_EQ(ignored.take(), Events{});
}

TEST_F(LifetimeTest, TwoEnginesKeepToThemselves) {
  const TempFolder otherFolder;
  EventRecorder otherEvents;
  auto other = createEngine();
  ASSERT_EQ(other->initializeEx(initParams(otherEvents, otherFolder)), kOk);
  other->setVideoProfile(10);
  join(*engine, events).setVideoProfile(20);
  ASSERT_TRUE(executed("rtc.api.join_channel"));

  // This engine never joined, so its leave is rejected, while the first engine's call goes on and
  // can later be left normally.
  other->leaveChannel();
  EXPECT_TRUE(otherEvents.waitFor(Event::error, kErrLeaveRejected));
  other.reset();

  EXPECT_EQ(readInt("rtc.video.profile"), 20);
  engine->leaveChannel();
  EXPECT_TRUE(executed("rtc.api.leave_channel"));
}

TEST_F(LifetimeTest, InitializationFailsCleanlyUntilThereAreDescriptorsEnough) {
  // The sanitizers need descriptors of their own the first time that they meet a class.
  releaseInEveryWay();
  const auto descriptorsBefore = descriptors();

  int failures = 0;
  for (rlim_t spare = 0; spare < 64; ++spare, ++failures) {
    // It is optional so that it can be lifted before the checks, as descriptors() needs a
    // descriptor of its own.
    std::optional<DescriptorShortage> shortage(spare);
    const int result = engine->initializeEx(initParams(events, folder));
    shortage.reset();
    // Leaving the loop here skips the increment, so failures counts only the attempts that failed.
    // It must be above zero, or the shortage was never felt.
    if (result == kOk) break;
    ASSERT_EQ(result, -kErrFailed);
    ASSERT_EQ(engine->leaveChannel(), -kErrNotInitialized);
    ASSERT_EQ(descriptors(), descriptorsBefore);
  }
  EXPECT_GT(failures, 0);
  EXPECT_TRUE(executed("rtc.api.start_engine"));
}

TEST_F(LifetimeTest, InitializationFailsCleanlyWithoutAWorkerThread) {
  std::thread([] {}).join();
  {
    // The impossible size holds only within this block, so that the same engine can start its
    // worker thread afterwards.
    const ThreadStackSize noThreads(ThreadStackSize::kImpossible);
    EXPECT_EQ(engine->initialize({}), -kErrFailed);
  }
  EXPECT_EQ(engine->leaveChannel(), -kErrNotInitialized);

  initialize();
  EXPECT_TRUE(executed("rtc.api.start_engine"));
}

}  // namespace
}  // namespace sorvan::test
