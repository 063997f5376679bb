/*
 * Checks the thin layer over Linux: data folders, identifiers, version text, thread names and
 * priorities, and shared libraries. Each test compares a wrapper's answer with what the system
 * itself says or with a known pattern. Environment variables are changed through scoped objects,
 * and thread settings on short-lived threads, so that one test does not disturb the next.
 */
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include <gmock/gmock.h>

#include "commons/platform/folders.h"
#include "commons/platform/shared_library.h"
#include "commons/platform/system_info.h"
#include "commons/platform/thread.h"
#include "commons/platform/uuid.h"
#include "sorvan/error_code.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/temp_folder.h"

namespace sorvan::test {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;

TEST(Folders, TheDataFolderIsCreatedUnderTheDataHome) {
  const TempFolder temp;
  // Neither part of this path exists yet, so the missing parents have to be created as well.
  const ScopedVariable dataHome("XDG_DATA_HOME", temp.path("not/yet"));
  EXPECT_EQ(get_app_data_directory(), temp.path("not/yet/Sorvan/commons_tests"));
  EXPECT_TRUE(temp.contains("not/yet/Sorvan/commons_tests"));
}

TEST(Folders, WithoutAUsableDataHomeItLiesInTheHomeFolder) {
  const TempFolder temp;
  const ScopedVariable home("HOME", temp.path());
  // No value, an empty one and a relative path are all passed over in favour of the home folder.
  for (const auto& unusable : std::vector<std::optional<std::string>>{std::nullopt, "", "relative"}) {
    const ScopedVariable dataHome("XDG_DATA_HOME", unusable);
    EXPECT_EQ(get_app_data_directory(), temp.path(".local/share/Sorvan/commons_tests"));
  }
}

TEST(Uuid, IsFreshEachTime) {
  // Makes 32 digits without dashes. The 13th is the version, 4, and the 17th holds the variant,
  // which limits it to 8, 9, A or B.
  EXPECT_THAT(generate_uuid(), MatchesRegex("[0-9A-F]{12}4[0-9A-F]{3}[89AB][0-9A-F]{15}"));
  EXPECT_NE(generate_uuid(), generate_uuid());
}

TEST(SystemInfo, NamesTheKernelBehindTheDeviceIfThereIsOne) {
  // The device part is optional, but if present it has three fields, the last of them not empty.
  EXPECT_THAT(get_os_version_string(), MatchesRegex("([^\n]*/[^\n]*/[^\n]+/)?Linux [1-9][0-9]*\\.[0-9]+\\.[0-9]+"));
}

TEST(Thread, KeepsTheBeginningOfALongName) {
  // A thread of its own keeps the test runner's name unchanged. Linux holds 15 characters and a
  // final null, so the rest of the name is cut off.
  std::thread([] {
    set_thread_name("RtcEngineNotificationThread");
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    EXPECT_STREQ(name, "RtcEngineNotifi");
  }).join();
}

TEST(Thread, APriorityIsTheCallingThreadsAlone) {
  // Linux keeps niceness per thread, so the thread id is asked for and not the process id.
  const auto niceness = [] { return getpriority(PRIO_PROCESS, gettid()); };
  const int before = niceness();
  // Going from above 10 down to 10 would raise the priority, which an ordinary user may not do.
  if (before > 10) GTEST_SKIP() << "the tests already run below the lowest level";

  std::thread([&] {
    // 6 is not a level the function accepts, so it must be refused before the valid call below.
    EXPECT_EQ(set_thread_priority(static_cast<ThreadPriority>(6)), -kErrNetworkDown);
    EXPECT_EQ(set_thread_priority(ThreadPriority::lowest), 0);
    EXPECT_EQ(niceness(), 10);
  }).join();
  EXPECT_EQ(niceness(), before);
}

TEST(SharedLibrary, FindsWhatALibraryExports) {
  const shared_library math("libm.so.6");
  ASSERT_TRUE(math);
  EXPECT_EQ(math.find<double(double)>("floor")(2.5), 2);
  EXPECT_EQ(math.find<void()>("no_such_function"), nullptr);
}

TEST(SharedLibrary, OneThatIsMissingSaysSoAndLendsNoneOfTheHostsFunctions) {
  const shared_library missing("libmissing.so");
  EXPECT_FALSE(missing);
  EXPECT_THAT(missing.error(), HasSubstr("libmissing.so"));
  // abort exists in the running program, and dlsym with a null handle would search there. A
  // library that failed to load must therefore answer null without asking.
  EXPECT_EQ(missing.find<void()>("abort"), nullptr);
}

TEST(SharedLibrary, TheModuleFolderHoldsThisProgram) {
  EXPECT_EQ(get_module_directory(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
}

}  // namespace
}  // namespace sorvan::test
