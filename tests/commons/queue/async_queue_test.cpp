/*
 * Exercises the queue that hands elements from other threads to a handler on the event loop, and
 * the channel that wakes this loop. Most elements here are callables, which the handler simply
 * runs, so a test can act from inside the handler. Pushed work stays put until the test's thread
 * runs the loop, through settle() or run(), which lets a test build an exact backlog first. The
 * tests cover order under load, wake-ups, priorities, limits, destruction from within, and the
 * figures. The channel is then tested alone, with no descriptors left, when full and when broken.
 */
#include "commons/queue/async_queue.h"

#include <fcntl.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "tests/support/descriptor_shortage.h"
#include "tests/support/log_capture.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using Job = std::function<void()>;
using JobQueue = async_queue<Job>;

class AsyncQueueTest : public testing::Test {
 protected:
  std::unique_ptr<JobQueue> makeQueue() {
    return std::make_unique<JobQueue>(loop_.base(), [](Job& job) { job(); });
  }

  Job note(int number) {
    return [this, number] { handled_.push_back(number); };
  }

  perf_counter_data figures() {
    perf_counter_data data;
    queue_->get_perf_counter(data);
    return data;
  }

  TestLoop loop_;
  std::vector<int> handled_;
  // Declared last, so that the queue, and the jobs still in it, are destroyed before the loop and
  // the list that they refer to.
  std::unique_ptr<JobQueue> queue_ = makeQueue();
};

TEST_F(AsyncQueueTest, TakesAFloodFromFourThreadsWhileTheLoopIsBusy) {
  constexpr int kThreads = 4;
  constexpr int kPushesEach = 25'000;
  std::array<int, kThreads> expected{};
  std::atomic<int> refused = 0;
  const auto flood = [&](int thread) {
    for (int i = 0; i < kPushesEach; ++i) {
      // An element counts only if it is the next one of its thread, so a lost, repeated or swapped
      // element leaves that thread's total below kPushesEach.
      if (!queue_->push([&, thread, i] { expected[thread] += i == expected[thread] ? 1 : 0; })) ++refused;
    }
  };
  // The loop is held here until every push has returned.
  queue_->push([&] {
    // The jthreads join at the end of this job, which is what keeps the loop busy until the flood
    // is over.
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) threads.emplace_back(flood, thread);
  });
  settle();

  EXPECT_EQ(refused, 0);
  EXPECT_THAT(expected, testing::Each(kPushesEach));
}

TEST_F(AsyncQueueTest, LosesNoWakeUpToAPushThatRacesTheLoop) {
  constexpr int kRounds = 20'000;
  std::atomic<int> handled = 0;
  // Each push is the only one under way, so a lost wake-up would leave the loop asleep for good.
  const std::jthread producer([&] {
    for (int round = 0; round < kRounds; ++round) {
      queue_->push([&] {
        if (++handled == kRounds) loop_.break_loop();
      });
      while (handled == round) std::this_thread::yield();
    }
  });
  loop_.run();
  EXPECT_EQ(handled, kRounds);
}

TEST_F(AsyncQueueTest, AQueueThatNeverEmptiesLetsAMoreUrgentOneIn) {
  // The queue is made anew so that both queues come into being after the loop has its four
  // priorities.
  queue_.reset();
  loop_.set_priorities(4);
  queue_ = makeQueue();
  const auto urgent = makeQueue();
  queue_->set_priority(1);
  urgent->set_priority(0);

  constexpr int kEndless = 10 * JobQueue::kMaxRun;
  int rounds = 0;
  Job again = [&] {
    // The first round fills the urgent queue, which then notes how many rounds had passed when it
    // got its turn. The busy queue must give way after kMaxRun elements, so that is the number
    // noted.
    if (++rounds == 1) urgent->push([&] { handled_.push_back(rounds); });
    if (rounds < kEndless) queue_->push(Job(again));
  };
  queue_->push(Job(again));
  settle();

  EXPECT_THAT(handled_, ElementsAre(JobQueue::kMaxRun));
  EXPECT_EQ(rounds, kEndless);
}

TEST_F(AsyncQueueTest, DropsTheOldestOverTheLimitWithoutCountingIt) {
  queue_->set_limit(2);
  for (int number = 1; number <= 5; ++number) queue_->push(note(number));
  settle();
  // An element is dropped when a push finds more than the limit waiting, so one above the limit
  // remains: 4 pushes out 1, 5 pushes out 2, and three are left.
  EXPECT_THAT(handled_, ElementsAre(3, 4, 5));
  EXPECT_EQ(figures().processed, 3);
}

TEST_F(AsyncQueueTest, ADroppedElementMayUseTheQueueAsItDies) {
  int deaths = 0;
  const auto mortal = [&]() -> Job {
    // A shared_ptr calls its deleter even for a null pointer, and copies of the job share it, so
    // each job counts one death. The deleter asks for the figures, which could hang if elements
    // were destroyed under the queue's lock.
    return [guard = std::shared_ptr<void>(nullptr, [&](void*) { figures(), ++deaths; })] {};
  };
  queue_->set_limit(1);
  for (int i = 0; i < 3; ++i) queue_->push(mortal());
  // With a limit of 1, only the third push finds two waiting and drops one; clear() destroys the
  // other two.
  EXPECT_EQ(deaths, 1);
  queue_->clear();
  EXPECT_EQ(deaths, 3);
}

TEST_F(AsyncQueueTest, AHandlerMayThrowClearOrDestroyTheQueue) {
  queue_->push([] { throw std::runtime_error("oops"); });
  queue_->push([&] {
    // This removes note(1), which was pushed from outside before the loop ran. The job that
    // destroys the queue then stands between 2 and 3, so 3 dies unhandled.
    queue_->clear();
    queue_->push(note(2));
    queue_->push([&] { queue_.reset(); });
    queue_->push(note(3));
  });
  queue_->push(note(1));
  settle();
  EXPECT_THAT(handled_, ElementsAre(2));
  EXPECT_EQ(queue_, nullptr);
}

TEST_F(AsyncQueueTest, EachSnapshotCoversTheTakesSinceTheLast) {
  for (const int waited : {10, 30, 20}) queue_->push(note(waited), tick_ms() - waited);
  settle();
  queue_->push(note(0));

  perf_counter_data total = figures();
  // The fields are the number waiting, the number taken, and the average and longest wait: (10 +
  // 30 + 20) / 3 = 20, and 30.
  EXPECT_EQ(total, (perf_counter_data{1, 3, 20, 30}));
  EXPECT_EQ(figures(), (perf_counter_data{1, 0, 0, 0}));
  total.add({2, 4, 25, 26});
  // Adding sums the two counts but keeps the larger of each wait: 1 + 2 = 3, 3 + 4 = 7, then 25
  // over 20 and 30 over 26.
  EXPECT_EQ(total, (perf_counter_data{3, 7, 25, 30}));
}

TEST(EventFdTest, IsInvalidWhenTheProcessHasNoDescriptorLeft) {
  event_fd channel = withSpareDescriptors(0, [] { return event_fd(); });
  EXPECT_FALSE(channel.is_valid() || channel.notify() || channel.drain());
}

// A loop whose channel is full is as sure to wake as one more byte would make it.
TEST(EventFdTest, AFullChannelCountsAsAWakeUp) {
  const LogCapture log;
  event_fd channel;
  constexpr int kFarMoreThanItHolds = 1 << 20;
  const char byte = 1;
  int written = 0;
  while (written < kFarMoreThanItHolds && send(channel.write_fd(), &byte, 1, MSG_DONTWAIT) == 1) ++written;
  ASSERT_LT(written, kFarMoreThanItHolds);

  EXPECT_TRUE(channel.notify());
  EXPECT_TRUE(channel.drain());
  EXPECT_TRUE(channel.notify());
  EXPECT_EQ(log.lines(LogLevel::error), std::vector<std::string>{});
}

TEST(EventFdTest, IsCloseOnExecAndReportsEveryFailedWriteWithoutASignal) {
  const LogCapture log;
  event_fd channel;
  // The bitwise and is nonzero only if both ends carry the flag.
  EXPECT_TRUE(fcntl(channel.read_fd(), F_GETFD) & fcntl(channel.write_fd(), F_GETFD) & FD_CLOEXEC);

  // Writing to a peer that is shut down would by default raise SIGPIPE and end the process, so
  // merely reaching the next lines is part of the test.
  shutdown(channel.read_fd(), SHUT_RDWR);
  EXPECT_FALSE(channel.notify());
  EXPECT_FALSE(channel.notify());
  EXPECT_EQ(log.count(LogLevel::error, " Failed to write an increment into the event fd"), 2);
}

}  // namespace
}  // namespace sorvan::test
