#include "commons/log/log.h"

#include <latch>
#include <thread>

#include <gmock/gmock.h>

#include "commons/log/log_service.h"
#include "tests/support/log_capture.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::Return;

struct MockSink : log_sink {
  MOCK_METHOD(bool, open, (const std::string&, uint32_t, uint32_t), (override));
  MOCK_METHOD(int, set_file, (const std::string&, uint32_t), (override));
  MOCK_METHOD(void, set_filter, (uint32_t), (override));
  MOCK_METHOD(void, write, (LogLevel, const char*), (override));
  MOCK_METHOD(void, flush, (), (override));
};

TEST(LogTest, WritesTheLevelsOfTheFilterAndCutsLongLines) {
  const LogCapture logged;
  for (const uint32_t filter : {kDefaultLogFilter, 0x80FU, 0U}) {
    set_log_filter(filter);
    log(LogLevel::info, "info %x", filter);
    log(LogLevel::debug, "debug %x", filter);
  }
  set_log_filter(kDefaultLogFilter);
  log(LogLevel::error, "%s", std::string(300, 'x').c_str());

  EXPECT_THAT(logged.lines(), ElementsAre("info f", "info 80f", "debug 80f", std::string(255, 'x')));
}

TEST(LogTest, KeepsTheFirstSinkUntilItIsStopped) {
  EXPECT_FALSE(open_log_file("none", 1, [] { return nullptr; }));
  EXPECT_FALSE(write_log(LogLevel::info, "lost"));

  const auto sink = std::make_shared<testing::StrictMock<MockSink>>();
  EXPECT_CALL(*sink, open("first", 100, kDefaultLogFilter)).WillOnce(Return(false));
  EXPECT_CALL(*sink, set_file("moved", 300)).WillOnce(Return(7));
  EXPECT_CALL(*sink, flush());
  EXPECT_FALSE(open_log_file("first", 100, [&] { return sink; }));
  EXPECT_TRUE(open_log_file("second", 200, [&] { return sink; }));
  EXPECT_EQ(set_log_file("moved", 300), 7);
  flush_log();

  stop_log_service();
  EXPECT_FALSE(write_log(LogLevel::info, "lost"));
  EXPECT_EQ(set_log_file("nowhere", 300), 0);
}

TEST(LogTest, TheSinkOutlivesALineThatIsBeingWritten) {
  std::latch writing(1);
  std::latch stopped(1);
  auto sink = std::make_shared<testing::NiceMock<MockSink>>();
  EXPECT_CALL(*sink, write).WillOnce([&] {
    writing.count_down();
    stopped.wait();
  });
  const std::weak_ptr<log_sink> watched = sink;
  open_log_file("", 0, [&] { return std::move(sink); });

  std::thread writer([] { log(LogLevel::info, "slow"); });
  writing.wait();
  stop_log_service();
  EXPECT_FALSE(watched.expired());
  stopped.count_down();
  writer.join();
  EXPECT_TRUE(watched.expired());
}

}  // namespace
}  // namespace sorvan::test
