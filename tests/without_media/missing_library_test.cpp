// This program has no media library to find.
#include <gmock/gmock.h>

#include "media/bridge/chat_engine_library.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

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

}  // namespace
}  // namespace sorvan::test
