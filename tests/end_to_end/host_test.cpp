// The library as a guest: in a process that ends rudely, and on a machine that denies it things.
#include "tests/host/host.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "tests/end_to_end/caller.h"
#include "tests/support/descriptor_shortage.h"

namespace sorvan::test {
namespace {

class HostTest : public ServiceTest {
 protected:
  // Gives its exit status. Whatever it writes to stdout or stderr, a sanitizer's report too, fails the test.
  int runHost(const std::string& library, const char* ending) {
    const std::string command = "exec '" HOST_PATH "' '" + library + "' " + kApplicationKey + ' ' + ending + " >'" +
                                folder.path("output") + "' 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_EQ(folder.read("output"), "") << ending;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

  TempFolder folder;
};

TEST_F(HostTest, MayEndOrUnloadInMidCallAndHearsNothingOnItsStreams) {
  Caller bob(kBob);
  bob.engine->setEncryptionSecret(kSecret);
  ASSERT_EQ(bob.engine->joinChannel(nullptr, kChannel, nullptr, kBob), kOk);
  for (const char* ending :
       {host::kReleaseAndExit, host::kUnloadAndCallAgain, host::kExitWithoutRelease, host::kExitFromTheHandler}) {
    EXPECT_EQ(runHost(LIBRARY_PATH, ending), host::kHadVideo) << ending;
  }
}

TEST_F(HostTest, IsToldWhenTheMediaLibraryIsMissing) {
  const std::string alone = folder.path("libSORVANRTC.so");
  std::filesystem::copy_file(LIBRARY_PATH, alone);
  EXPECT_EQ(runHost(alone, host::kReleaseAndExit), host::kNoMediaLibrary);
}

// Permissions would not stop root. The log is the process's, so no other engine may have opened it.
TEST_F(HostTest, ACallNeedsNoWritableDataFolder) {
  folder.write("file", "");
  Caller alice(kAlice, folder.path("file/beneath"));
  Caller bob(kBob, "/proc/self");
  ASSERT_TRUE(meet(alice, bob));
  EXPECT_TRUE(alice.receivesMedia());
  alice.engine->leaveChannel();
  EXPECT_TRUE(bob.events.waitFor(Event::userOffline, kAlice));
  EXPECT_EQ(alice.events.all(Event::error), Events{});
}

bool hasComplained(EventRecorder& events) {
  const auto blamesDescriptors = [](const RecordedEvent& line) {
    return line.text(1).find("Too many open files") != std::string::npos;
  };
  return events.count(Event::error) > 0 || std::ranges::any_of(events.all(Event::logLine), blamesDescriptors);
}

// One more descriptor each time, so that each thing that a call opens is the first to fail once.
TEST_F(HostTest, AJoinWithoutDescriptorsSaysSoAndTheEngineRecovers) {
  Caller alice(kAlice);
  Caller bob(kBob);
  // The sanitizers need descriptors of their own the first time that they meet a class.
  alice.engine->enableLogCallback(true);
  alice.engine->setEncryptionSecret(kSecret);
  bob.engine->setEncryptionSecret(kSecret);
  ASSERT_TRUE(meet(alice, bob));
  const auto startOver = [&] {
    alice.engine->leaveChannel();
    ASSERT_TRUE(alice.events.waitFor(Event::apiCallExecuted, "rtc.api.leave_channel"));
    alice.events.clear();
    alice.engine->setEncryptionSecret(kSecret);
  };

  int failures = 0;
  for (rlim_t spare = 0; spare < 64; ++spare, ++failures) {
    startOver();
    const DescriptorShortage shortage(spare);
    alice.join();
    ASSERT_TRUE(eventually([&] {
      return hasComplained(alice.events) || alice.events.count(Event::firstRemoteVideoDecoded) > 0;
    })) << spare;
    if (!hasComplained(alice.events)) break;
  }
  EXPECT_GT(failures, 0);
  EXPECT_TRUE(alice.receivesMedia());
}

}  // namespace
}  // namespace sorvan::test
