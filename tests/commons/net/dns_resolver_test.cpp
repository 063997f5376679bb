#include "commons/net/dns_resolver.h"

#include <optional>

#include <event2/util.h>
#include <gmock/gmock.h>

#include "tests/commons/net/socket_helpers.h"
#include "tests/support/name_server.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

class DnsResolverTest : public testing::Test {
 protected:
  DnsResolverTest() {
    server.add("relay.test", {"192.0.2.7", "0.0.0.0", "2001:db8::1", "192.0.2.3"});
    server.add("other.test", {"192.0.2.9"});
  }

  // Every lookup has the same owner.
  std::unique_ptr<dns_request_handle> resolve(const std::string& host, int family = AF_INET) {
    const auto note = [this, then = afterAnswer](int error, const std::vector<std::string>& addresses) {
      if (then) then();
      answers.emplace_back(error, addresses);
    };
    resolver->resolve(this, note, loop.base(), host, family, SOCK_STREAM, IPPROTO_TCP, 0);
    return std::make_unique<dns_request_handle>(*resolver, this);
  }

  TestLoop loop;
  NameServer server{loop};
  std::optional<dns_resolver> resolver{std::vector{server.address()}};
  std::vector<std::pair<int, std::vector<std::string>>> answers;
  std::function<void()> afterAnswer;
};

TEST_F(DnsResolverTest, AnswersEachLookupOnceFromTheLoop) {
  struct Case {
    std::string host;
    int family;
    int error;
    std::vector<std::string> addresses;
  };
  const Case cases[] = {
      {"relay.test", AF_INET, 0, {"192.0.2.7", "192.0.2.3"}},
      {"relay.test", AF_INET6, 0, {"2001:db8::1"}},
      {"relay.test", AF_UNSPEC, 0, {"192.0.2.7", "192.0.2.3", "2001:db8::1"}},
      {"nobody.test", AF_INET, EVUTIL_EAI_NONAME, {}},
      // libevent answers these two at once.
      {"192.0.2.200", AF_INET, 0, {"192.0.2.200"}},
      {std::string(300, 'x'), AF_INET, EVUTIL_EAI_FAIL, {}},
  };
  const int inheritable = countInheritableDescriptors();
  for (const Case& each : cases) {
    answers.clear();
    const auto handle = resolve(each.host, each.family);
    EXPECT_THAT(answers, IsEmpty());
    EXPECT_EQ(countInheritableDescriptors(), inheritable);
    settle();
    EXPECT_THAT(answers, ElementsAre(Pair(each.error, each.addresses))) << each.host;
  }
}

TEST_F(DnsResolverTest, ARefusingServerFailsTheLookupWithoutAWordOnStderr) {
  server.refuse();
  testing::internal::CaptureStderr();
  const auto handle = resolve("relay.test");
  settle();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_THAT(answers, ElementsAre(Pair(EVUTIL_EAI_FAIL, IsEmpty())));
}

TEST_F(DnsResolverTest, ACancelledLookupCompletesNothingNotEvenItsOwnersNext) {
  for (const char* cancelled : {"relay.test", "192.0.2.200"}) {
    answers.clear();
    resolve(cancelled).reset();
    const auto handle = resolve("other.test");
    settle();
    EXPECT_THAT(answers, ElementsAre(Pair(0, ElementsAre("192.0.2.9"))));
  }
}

TEST_F(DnsResolverTest, AnOwnerWaitsForOneAnswerAtATime) {
  const auto first = resolve("relay.test");
  afterAnswer = [] { ADD_FAILURE() << "the second callback was called"; };
  const auto second = resolve("other.test");
  settle();
  EXPECT_EQ(answers.size(), 1);
}

TEST_F(DnsResolverTest, TheHandleOfAnAnsweredLookupLeavesTheNextAlone) {
  auto handle = resolve("relay.test");
  settle();
  handle = resolve("other.test");
  settle();
  EXPECT_EQ(answers.size(), 2);
}

TEST_F(DnsResolverTest, TheCallbackMayDestroyTheHandleAndTheResolver) {
  std::unique_ptr<dns_request_handle> handle;
  afterAnswer = [&] {
    resolver.reset();
    handle.reset();
  };
  handle = resolve("other.test");
  settle();
  EXPECT_THAT(answers, ElementsAre(Pair(0, ElementsAre("192.0.2.9"))));
}

TEST_F(DnsResolverTest, PendingLookupsEndWithALoopThatNeverRunsAgain) {
  server.goSilent();
  const auto held = std::make_shared<int>();
  const int open = countOpenDescriptors();
  {
    event_engine stopped;
    dns_resolver doomed({server.address()});
    const auto never = [held](int, const auto&) { ADD_FAILURE() << "a callback was called"; };
    for (const int& family : {AF_INET, AF_UNSPEC}) {
      doomed.resolve(&family, never, stopped.base(), "relay.test", family, SOCK_STREAM, IPPROTO_TCP, 0);
    }
  }
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_EQ(countOpenDescriptors(), open);
}

}  // namespace
}  // namespace sorvan::test
