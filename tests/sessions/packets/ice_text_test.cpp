/*
 * Checks how addresses and members are written as text.
 */
#include "sessions/packets/ice_text.h"

#include <gtest/gtest.h>

namespace sorvan::test {
namespace {

TEST(IceTextTest, ListsAddressesAndMembers) {
  const std::vector<address_info_v2> addresses = {{"127.0.0.1", {4001, 4002}}, {"::1", {5}}};
  // Just the first port is shown, and none for "::1". The brackets below also keep a comma after
  // the last entry.
  EXPECT_EQ(joinAddresses(addresses, ";"), "127.0.0.1:4001;::1");
  EXPECT_EQ(bracketAddresses(addresses), "[127.0.0.1:4001,::1,]");
  EXPECT_EQ(bracketAddresses({}), "[]");
  EXPECT_EQ(joinPeers({{"peer-1", 7}, {"peer-2", 8}}, ","), "peer-1 7,peer-2 8");
}

}  // namespace
}  // namespace sorvan::test
