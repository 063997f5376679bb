/*
 * Reads the engine's settings under chosen environment variables and compares the outcome field by
 * field or as a whole. Each reading goes through one helper that holds the variables just as long
 * as the reading takes. Values that can't be parsed must leave the settings as they were and log
 * an error that names the variable.
 */
#include "engine/context/settings.h"

#include <list>
#include <map>

#include <gmock/gmock.h>

#include "tests/support/log_capture.h"
#include "tests/support/scoped_variable.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

Settings settingsWith(const std::map<std::string, std::string>& variables) {
  // Has to live until the settings are read, which it does, as the returned value is built before
  // locals are destroyed. A list never moves its elements, so ScopedVariable need not be movable.
  std::list<ScopedVariable> environment;
  for (const auto& [name, value] : variables) environment.emplace_back(name.c_str(), value);
  return settingsFromEnvironment();
}

TEST(Settings, TheBuiltInValuesAreWellFormed) {
  // Stands before the first call, or a complaint logged while the defaults are built would be
  // missed.
  const LogCapture logs;
  EXPECT_FALSE(defaultSettings().policy.address.empty());
  EXPECT_THAT(logs.lines(), IsEmpty());
}

TEST(Settings, TheEnvironmentOverridesEachOfThem) {
  const Settings settings = settingsWith({{"SORVAN_DIRECTORY_ADDRESSES", "127.9.0.1, ::1,127.9.0.2"},
                                          {"SORVAN_DIRECTORY_HOST", "directory.test"},
                                          {"SORVAN_ICE_ADDRESSES", ""},
                                          {"SORVAN_REPORT_ADDRESSES", "127.9.3.1"},
                                          {"SORVAN_REPORT_HOST", "report.test"},
                                          {"SORVAN_REPORT_WEB_HOST", "web.test:8080"},
                                          {"SORVAN_POLICY_ADDRESS", "127.9.4.1:8081"},
                                          {"SORVAN_POLICY_HOST", "policy.test"},
                                          {"SORVAN_POLICY_SCRAMBLE", "255"},
                                          {"SORVAN_RECORDING_ADDRESS", "127.9.5.1"},
                                          {"SORVAN_RECORDING_HOST", "recording.test"}});

  // The space after the first comma is not part of the second address.
  EXPECT_THAT(settings.directoryAddresses, ElementsAre("127.9.0.1", "::1", "127.9.0.2"));
  EXPECT_EQ(settings.directoryHost, "directory.test");
  EXPECT_THAT(settings.iceAddresses, IsEmpty());
  EXPECT_THAT(settings.reportAddresses, ElementsAre("127.9.3.1"));
  EXPECT_EQ(settings.reportHost, "report.test");
  EXPECT_EQ(settings.reportWebHost, "web.test:8080");
  // Put together from two variables, with the port cut off the address at its last part, 8081.
  EXPECT_EQ(settings.policy, (HttpServiceSettings{"policy.test", "127.9.4.1", 8081}));
  // The largest value that fits, 256 is among the malformed ones below.
  EXPECT_EQ(settings.policyScramble, 255);
  // An address without a port gets 80.
  EXPECT_EQ(settings.recording, (HttpServiceSettings{"recording.test", "127.9.5.1", 80}));
}

// One bad entry or an empty one between commas discards the whole list, not just that entry. The
// numbers fail just past their range, 65536 for a port and 256 for the scramble, or for what
// follows the digits, as in "9x".
TEST(Settings, AMalformedValueIsLoggedAndItsDefaultStands) {
  const std::pair<const char*, const char*> cases[] = {
      {"SORVAN_DIRECTORY_ADDRESSES", "127.9.0.1,host.test"},
      {"SORVAN_ICE_ADDRESSES", "127.9.0.1,,127.9.0.2"},
      {"SORVAN_REPORT_HOST", "report.test/path"},
      {"SORVAN_REPORT_WEB_HOST", ""},
      {"SORVAN_POLICY_ADDRESS", "127.9.4.1:65536"},
      {"SORVAN_POLICY_ADDRESS", "127.9.4.1:"},
      {"SORVAN_RECORDING_ADDRESS", "host.test:80"},
      {"SORVAN_POLICY_SCRAMBLE", "256"},
      {"SORVAN_POLICY_SCRAMBLE", "9x"},
  };
  // Read from the environment rather than taken from defaultSettings(), so variables set outside
  // the test count on both sides.
  const Settings unchanged = settingsFromEnvironment();
  for (const auto& [name, value] : cases) {
    // New for each case, so that the count of 1 belongs to this value alone.
    const LogCapture logs;
    EXPECT_EQ(settingsWith({{name, value}}), unchanged) << name << '=' << value;
    EXPECT_EQ(logs.count(LogLevel::error, name), 1) << name << '=' << value;
  }
}

}  // namespace
}  // namespace sorvan::test
