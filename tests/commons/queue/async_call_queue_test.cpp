/*
 * Checks that threads blocked in push_and_wait() get the answer to their own command, although
 * reply() receives only the answer and no mark of whose it is. Callers sit on threads made by
 * ask(), while the loop runs on the test's thread inside await(). Until await() is called nothing
 * is handled, so holdLoopFor() can first let a known number of commands pile up. The later tests
 * disturb the pairing with callers that time out and with a failed wake-up.
 */
#include "commons/queue/async_call_queue.h"

#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "sorvan/error_code.h"
#include "sorvan/json_wrapper.h"
#include "tests/support/descriptor_shortage.h"
#include "tests/support/manual_time.h"
#include "tests/support/patience.h"

namespace sorvan::test {
namespace {

// Its queue answers each command that is JSON with that very value.
class AsyncCallQueueTest : public testing::Test {
 protected:
  std::future<std::string> ask(const std::string& question) {
    return std::async(std::launch::async, [this, question] {
      JsonWrapper answer;
      EXPECT_EQ(queue_.push_and_wait(std::string(question), answer, kPatienceMs), kOk);
      return answer.toString();
    });
  }

  // Polls with a zero wait, so that this thread stays free to run the loop on which the answer
  // depends.
  static std::string await(std::future<std::string> answer) {
    EXPECT_TRUE(runUntil([&] { return answer.wait_for(0s) == std::future_status::ready; }));
    return answer.get();
  }

  // Keeps the loop from running until `count` commands wait.
  void holdLoopFor(int count) {
    for (perf_counter_data data; queue_.get_perf_counter(data) && data.queued < count;) std::this_thread::yield();
  }

  // The order of these members matters: the loop must exist before the queue that uses it, and the
  // descriptor must be noted just before the queue opens its pair.
  TestLoop loop_;
  // The socket pair of the queue takes the two lowest free descriptors, its writing end first.
  const int wakeUpFd_ = nextDescriptor();
  async_call_queue queue_{loop_.base(), [this](const std::string& command) {
                            JsonWrapper answer(command.c_str());
                            if (answer.isValid()) queue_.reply(answer);
                          }};
};

TEST_F(AsyncCallQueueTest, EachOfManyCallersReceivesItsOwnAnswer) {
  std::vector<std::future<std::string>> answers;
  for (int i = 0; i < 8; ++i) answers.push_back(ask(std::to_string(i)));
  holdLoopFor(8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(await(std::move(answers[i])), std::to_string(i));
}

TEST_F(AsyncCallQueueTest, CallersThatLeftDoNotShiftTheAnswers) {
  JsonWrapper result("0");
  EXPECT_EQ(queue_.push_and_wait("1", result, 1), async_call_queue::kTimedOut);
  EXPECT_EQ(queue_.push_and_wait("2", result, 0), kOk);
  EXPECT_EQ(queue_.push_and_wait("never answered", result, 1), async_call_queue::kTimedOut);
  auto answer = ask("3");
  // The three commands above are still queued although nobody waits for them, so with "3" there
  // are four.
  holdLoopFor(4);

  EXPECT_EQ(await(std::move(answer)), "3");
  EXPECT_EQ(result.toString(), "0");
}

TEST_F(AsyncCallQueueTest, TheAnswerToACommandWhoseWakeUpFailedGoesToNobody) {
  // This copy keeps the writing end open, since dup2() closes the descriptor that it replaces.
  const int sound = dup(wakeUpFd_);
  const int unconnected = socket(AF_UNIX, SOCK_STREAM, 0);
  dup2(unconnected, wakeUpFd_);
  JsonWrapper result;
  EXPECT_EQ(queue_.push_and_wait("1", result, kPatienceMs), -kErrFailed);
  dup2(sound, wakeUpFd_);
  close(sound);
  close(unconnected);

  // The wake-up for "2" also brings the loop to the leftover "1", whose answer must not reach this
  // caller.
  EXPECT_EQ(await(ask("2")), "2");
}

}  // namespace
}  // namespace sorvan::test
