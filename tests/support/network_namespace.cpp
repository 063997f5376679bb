#include "tests/support/network_namespace.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "commons/platform/environment.h"

namespace sorvan::test {
namespace {

constexpr const char* kMarker = "SORVAN_TEST_IN_OWN_NETWORK";

// Without privileges it takes a user namespace, which only a process of one thread may enter; hence a new process.
// The second way serves root where user namespaces are forbidden.
constexpr const char* kLaunchers[] = {"unshare --map-root-user --net ", "unshare --net "};

struct Outcome {
  bool succeeded = false;
  std::string output;
};

Outcome run(const std::string& command) {
  FILE* pipe = popen((command + " 2>&1").c_str(), "re");
  if (pipe == nullptr) return {.output = "cannot start " + command};
  Outcome outcome;
  for (int c = 0; (c = fgetc(pipe)) != EOF;) outcome.output += static_cast<char>(c);
  outcome.succeeded = pclose(pipe) == 0;
  return outcome;
}

std::string shellWord(const std::string& text) {
  std::string word = "'";
  for (const char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string commandForCurrentTest() {
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  return std::string("env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX -u GTEST_OUTPUT ") + kMarker + "=1 " +
         shellWord(std::filesystem::read_symlink("/proc/self/exe")) +
         " --gtest_color=no --gtest_filter=" + shellWord(std::string(test.test_suite_name()) + '.' + test.name());
}

void repeatInOwnNetwork() {
  std::string refusals;
  for (const std::string launcher : kLaunchers) {
    const Outcome trial = run(launcher + "ip link add name trial type veth");
    refusals += trial.output;
    if (!trial.succeeded) continue;

    // Loopback comes up before the fixture does: a socket that is bound any earlier sends from the wrong address.
    const Outcome test = run(launcher + "sh -c " + shellWord("ip link set lo up && " + commandForCurrentTest()));
    if (test.succeeded && test.output.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << test.output;
    EXPECT_TRUE(test.succeeded && test.output.find("[  PASSED  ] 1 test") != std::string::npos) << test.output;
    return;
  }
  GTEST_SKIP() << "cannot make a network namespace with a virtual link: " << refusals;
}

bool isInside() { return get_environment_variable(kMarker).has_value(); }

void requireOwnNetwork() {
  if (!isInside()) throw std::logic_error("this would change the machine's own network");
}

}  // namespace

bool runsInOwnNetwork() {
  if (!isInside()) repeatInOwnNetwork();
  return isInside();
}

void ip(const std::string& arguments) {
  requireOwnNetwork();
  const Outcome outcome = run("ip " + arguments);
  if (!outcome.succeeded) throw std::runtime_error("ip " + arguments + ": " + outcome.output);
}

void addLink(const std::string& name) {
  ip("link add name " + name + " type veth peer name " + name + "-peer");
  ip("link set dev " + name + "-peer up");
  ip("link set dev " + name + " up");
  // The kernel may take a second to call a new link running, unless it is asked about that very link.
  ip("link show dev " + name);
}

void setKernelParameter(const std::string& name, const std::string& value) {
  requireOwnNetwork();
  std::ofstream file("/proc/sys/" + name);
  if (!(file << value << std::flush)) throw std::runtime_error("cannot set " + name);
}

}  // namespace sorvan::test
