/*
 * Tests a named worker thread that runs posted tasks one after another, with the focus on how it
 * stops. Latches give the tests their fixed order: block() parks the thread inside a task until
 * the gate opens, so whatever is posted meanwhile is sure to be waiting. flush() waits for a
 * marker task, after which the results of earlier tasks can be read without a lock. Where no
 * marker can run because the thread is let go, a task that reports its own destruction takes this
 * role.
 */
#include "commons/queue/async_task.h"

#include <pthread.h>

#include <array>
#include <latch>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gmock/gmock.h>

#include "tests/support/log_capture.h"
#include "tests/support/manual_time.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;

// A task that counts `latch` down when it is destroyed, run or not.
async_task::task withFarewell(std::shared_ptr<std::latch> latch, async_task::task work) {
  // The guard is captured by the task itself, and its deleter runs once, when the last copy of the
  // task is gone.
  return [work = std::move(work), guard = std::shared_ptr<void>(nullptr, [latch](void*) { latch->count_down(); })] {
    work();
  };
}

class AsyncTaskTest : public testing::Test {
 protected:
  async_task::task note(int number) {
    return [this, number] { ran_.push_back(number); };
  }

  // Returns with the thread inside a task, which notes 0 and ends once the gate opens.
  void block() {
    // The latch is shared because the thread may still be inside count_down() when this function
    // returns.
    const auto entered = std::make_shared<std::latch>(1);
    task_->post([this, entered] {
      entered->count_down();
      gate_.wait();
      ran_.push_back(0);
    });
    entered->wait();
  }

  void flush() {
    const auto done = std::make_shared<std::latch>(1);
    task_->post([done] { done->count_down(); });
    done->wait();
  }

  perf_counter_data figures() {
    perf_counter_data data;
    task_->get_perf_counter(data);
    return data;
  }

  std::latch gate_{1};
  std::vector<int> ran_;
  std::unique_ptr<async_task> task_ = std::make_unique<async_task>("TestThread");
};

TEST_F(AsyncTaskTest, RunsTasksInOrderOnItsNamedThreadWhateverTheyThrow) {
  const LogCapture log;
  std::array<char, 16> name{};
  task_->post(note(1));
  task_->post([] { throw std::runtime_error("oops"); });
  task_->post([] { throw 42; });
  task_->post([&] { pthread_getname_np(pthread_self(), name.data(), name.size()); });
  task_->post(note(2));
  flush();

  EXPECT_THAT(ran_, ElementsAre(1, 2));
  EXPECT_STREQ(name.data(), "TestThread");
  EXPECT_THAT(log.lines(LogLevel::error),
              ElementsAre("TestThread: uncaught exception: oops", "TestThread: uncaught exception"));
}

TEST_F(AsyncTaskTest, DropsTheOldestOverTheLimitAndCountsItAsProcessed) {
  block();
  // Reading the figures starts a new period, so the blocking task does not count among those
  // processed below.
  figures();
  // As it dies, the dropped task needs the lock.
  perf_counter_data atDrop;
  task_->post([guard = std::shared_ptr<void>(nullptr, [&](void*) { atDrop = figures(); })] { FAIL(); });
  advance(30ms);
  for (int number = 1; number <= 1001; ++number) task_->post(note(number));

  // The first task and 1000 notes make 1001 waiting. The last note pushes the first task out, so
  // 1001 remain, and the dropped one is counted with its wait of 30 ms.
  EXPECT_EQ(atDrop, (perf_counter_data{1001, 1, 30, 30}));
  task_->clear();
  gate_.count_down();
  flush();
  EXPECT_THAT(ran_, ElementsAre(0));
}

TEST_F(AsyncTaskTest, AThreadThatIsLetGoFinishesItsTaskAndDestroysTheRest) {
  const auto destroyed = std::make_shared<std::latch>(1);
  block();
  task_->post(withFarewell(destroyed, note(1)));
  task_->stop(/*join=*/false);
  task_.reset();
  gate_.count_down();
  // Once this returns the thread has finished with the list, so it can be read here, and the
  // fixture may be destroyed.
  destroyed->wait();
  EXPECT_THAT(ran_, ElementsAre(0));
}

TEST_F(AsyncTaskTest, ARestartBeginsAfreshAndWaitsForTheOldThreadsLastTask) {
  block();
  task_->post(note(1));
  task_->stop(/*join=*/false);
  ASSERT_TRUE(task_->start());
  // The note left over from before the stop does not appear in the new figures.
  EXPECT_EQ(figures(), perf_counter_data{});

  task_->post(note(2));
  gate_.count_down();
  flush();
  // Both threads write to the same list, so 2 may only follow once the old thread has added its 0.
  EXPECT_THAT(ran_, ElementsAre(0, 2));
}

TEST_F(AsyncTaskTest, ATaskMayDestroyTheHandleOfItsOwnThread) {
  const auto destroyed = std::make_shared<std::latch>(1);
  block();
  task_->post([&] { task_.reset(); });
  task_->post(withFarewell(destroyed, note(1)));
  gate_.count_down();
  destroyed->wait();
  EXPECT_THAT(ran_, ElementsAre(0));
}

TEST_F(AsyncTaskTest, AJoinIsNeverMissedAndLeavesNoTaskBehind) {
  const auto token = std::make_shared<int>();
  for (int round = 0; round < 200; ++round) {
    task_->start();
    task_->post([token] {});
    task_->stop(/*join=*/true);
    // Whether the task ran or was discarded, its copy of the token must be gone when the join
    // returns. Many short rounds let the stop meet the thread at different moments.
    ASSERT_EQ(token.use_count(), 1);
  }
}

}  // namespace
}  // namespace sorvan::test
