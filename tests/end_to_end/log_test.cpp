/*
 * Checks what reaches the log file and the log callback, and what must stay out of both. Lines are
 * written directly through writeLog or arise from ordinary calls. Where a test needs all the lines
 * of an engine, it destroys the engine before it reads the file.
 */
#include <gmock/gmock.h>

#include "tests/end_to_end/application.h"

namespace sorvan::test {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

constexpr int kInfo = 1;

class LogTest : public ApplicationTest {
 protected:
  int callbackLines(const std::string& text) {
    const Events lines = events.all(Event::logLine, kInfo);
    // Only the end is compared, because a line may carry more in front of the text that was
    // written.
    return std::count_if(lines.begin(), lines.end(), [&](const auto& line) { return line.text(1).ends_with(text); });
  }
};

TEST_F(LogTest, TellsOfAnEnginesLife) {
  initialize();
  // The text must not be used as a format string, since the %s would then look for an argument
  // that does not exist.
  engine->writeLog(kInfo, "100%s as it stands");
  engine->writeLog(0x800, "filtered");
  engine.reset();

  EXPECT_THAT(logFile(), ContainsRegex("1.5.2 build 135, built on Jul 22 2016 12:21:19\n"
                                       ".*Sorvan Rtc Engine started\n.*Sorvan Rtc Engine stopped\n"));
  EXPECT_THAT(logFile(), HasSubstr("100%s as it stands"));
  EXPECT_THAT(logFile(), Not(HasSubstr("filtered")));
}

TEST_F(LogTest, HoldsNoSecretWithEveryLevelOn) {
  initialize();
  // Sets all 32 bits of the filter, so that no line escapes the search below by being filtered
  // out.
  parameters->setUInt("rtc.log_filter", 0xFFFFFFFF);
  engine->setEncryptionSecret("SECRET-master");
  engine->joinChannel("SECRET-channel", "lobby", nullptr, 1);
  engine->renewDynamicKey("SECRET-renewed");
  parameters->setString("rtc.api.start_recording_service", "SECRET-start");
  engine->setParameters(R"({"rtc.video.profile": 20, "rtc.api.stop_recording_service": "SECRET-stop"})");
  engine->leaveChannel();
  engine->joinChannel(nullptr, "lobby", nullptr, 1);
  parameters->setUInt("rtc.log_filter", 0x0F);
  engine.reset();

  // Shows that the calls were logged at all. Without this, an empty log would pass the checks for
  // secrets.
  EXPECT_THAT(logFile(), HasSubstr("api call executed: rtc.renew_dynamic_key"));
  EXPECT_THAT(logFile(), Not(HasSubstr("SECRET")));
  EXPECT_THAT(logFile(), Not(HasSubstr(kApplicationKey)));
}

TEST_F(LogTest, ReachesTheHandlerOnceWhileTheCallbackIsOn) {
  initialize();
  ASSERT_EQ(engine->enableLogCallback(true), kOk);
  // Turning it on twice must neither double the lines nor require turning it off twice.
  ASSERT_EQ(engine->enableLogCallback(true), kOk);
  engine->writeLog(kInfo, "heard");
  ASSERT_EQ(engine->enableLogCallback(false), kOk);
  engine->writeLog(kInfo, "missed");

  EXPECT_EQ(callbackLines("heard"), 1);
  EXPECT_EQ(callbackLines("missed"), 0);
}

TEST_F(LogTest, StaysInTheFirstFileUntilTheLastEngineIsReleased) {
  initialize();
  const TempFolder secondFolder;
  EventRecorder secondEvents;
  auto second = createEngine();
  ASSERT_EQ(second->initializeEx(initParams(secondEvents, secondFolder)), kOk);

  // An engine that was never initialized comes and goes here, and must not close the log that the
  // others use.
  createEngine().reset();
  engine.reset();
  second->writeLog(kInfo, "after the first");
  second.reset();
  // Both initialized engines are gone by now, so this line must not reach the file.
  createEngine()->writeLog(kInfo, "after the last");

  EXPECT_THAT(logFile(), HasSubstr("after the first"));
  EXPECT_THAT(logFile(), Not(HasSubstr("after the last")));
  EXPECT_FALSE(secondFolder.contains("sorvansdk.log"));
}

}  // namespace
}  // namespace sorvan::test
