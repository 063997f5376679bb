// This program has no media library to find.
#include <gmock/gmock.h>

#include "engine/api/rtc_engine.h"
#include "media/bridge/chat_engine_library.h"
#include "tests/support/log_capture.h"
#include "tests/support/silent_environment.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_context.h"

namespace sorvan::test {
namespace {

TEST(MissingMediaLibrary, EveryWrapperDoesNothing) {
  const TempFolder folder;
  EXPECT_FALSE(ChatEngineLibrary::startTrace(folder.path("log"), 1000));

  const LogCapture logged;
  EXPECT_FALSE(ChatEngineLibrary::load());
  EXPECT_EQ(logged.count(LogLevel::fatal, "[che] Failed to load chat engine"), 1);

  int build = 0;
  EXPECT_STREQ(ChatEngineLibrary::getChatEngineVersionEx(build), "");
  EXPECT_EQ(ChatEngineLibrary::createChatEngine("", nullptr), nullptr);
  EXPECT_EQ(ChatEngineLibrary::findChatEngineProfile("device"), nullptr);
  EXPECT_EQ(ChatEngineLibrary::setVideoRenderFactory(&build), -1);
  ChatEngineLibrary::userManagerPendingView(nullptr, &build, 1);
  ChatEngineLibrary::userManagerBindUserView(1, &build, 1, 0);
  ChatEngineLibrary::userManagerClearUserViews();
}

TEST(MissingMediaLibrary, AnEngineStillInitializes) {
  const SilentEnvironment environment;
  EventRecorder events;
  RtcEngine& engine = *new RtcEngine;
  EXPECT_EQ(engine.initializeEx({.eventHandler = &events, .isExHandler = true}), kOk);
  EXPECT_EQ(engine.enableLogCallback(true), kOk);
  EXPECT_TRUE(events.waitFor(Event::apiCallExecuted, "rtc.api.start_engine", kOk));
  engine.releaseAndWait();
}

TEST(MissingMediaLibrary, ACallSaysSoAndGoesOnWithoutMedia) {
  TestContext context;
  context.startService();
  context.setParameters(R"({"rtc.video.enabled":true})");
  EXPECT_EQ(context.join(), kOk);
  context.call().signals().linkJoined.emit(0);
  context.setParameters(R"({"che.audio.output.volume":1})");
  EXPECT_EQ(context.leave(), kOk);

  EXPECT_EQ(context.events.count(Event::error, kErrLoadMediaEngine), 1);
  EXPECT_EQ(context.events.count(Event::apiCallExecuted, "che.audio.output.volume", kErrNotInitialized), 1);
}

}  // namespace
}  // namespace sorvan::test
