/*
 * Leads two users through a call with an encryption secret, a channel key, a renewed key,
 * recording commands and a relay that dies, and captures the log from before the first secret is
 * set. After Alice has rejoined and left, no line may hold any of them, nor the vendor key or her
 * ticket.
 */
#include "standins/services/ticket.h"
#include "tests/call/call_fixture.h"
#include "tests/support/log_capture.h"

namespace sorvan::test {
namespace {

using testing::Each;
using testing::HasSubstr;
using testing::Not;

TEST_F(CallTest, AWholeCallWithEveryLevelOnLogsNoSecret) {
  const LogCapture logs;
  for (User* user : {&alice, &bob}) {
    user->enableVideo();
    user->setSecret("SECRET-master");
    user->join(kChannel, "SECRET-channel");
  }
  ASSERT_THAT(flow(alice, bob, 3s).audio.verified, testing::Gt(0));
  const std::string ticket = standin::makeTicket(relay().host(), alice.call().cid(), kAlice);

  alice.set(keys::kRenewDynamicKey, R"("SECRET-renewed")");
  for (const char* operation : {keys::kStartRecordingService, keys::kStopRecordingService}) {
    alice.set(operation, R"("SECRET-recording")");
    EXPECT_TRUE(advanceUntil([&] { return alice.events().count(Event::apiCallExecuted, operation, kOk) > 0; }, 1s));
  }
  relay().goSilent();
  ASSERT_TRUE(advanceUntil([&] { return alice.events().count(Event::rejoinChannelSuccess) > 0; }, 30s));
  alice.leave();

  // The planted secrets share one word, so a single search covers them all.
  for (const std::string& secret : {std::string("SECRET"), std::string(kVendorKey), ticket}) {
    EXPECT_THAT(logs.lines(), Each(Not(HasSubstr(secret))));
  }
}

}  // namespace
}  // namespace sorvan::test
