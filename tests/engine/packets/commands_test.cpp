#include "engine/packets/commands.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace sorvan::test {
namespace {

TEST(Commands, PackToTheirKnownBytes) {
  CmdEchoTest echo;
  echo.start = true;
  CmdSetParameters parameters;
  parameters.parameters = "{}";

  EXPECT_EQ(pack_to_string(CmdLeaveChannel()), fromHex("0600 0000 0400"));
  EXPECT_EQ(pack_to_string(echo), fromHex("0700 0000 0900 01"));
  EXPECT_EQ(pack_to_string(parameters), fromHex("0a00 0000 0500 0200 7b7d"));
}

TEST(Commands, ACanvasCarriesAWholePointer) {
  CmdSetVideoCanvas canvas;
  canvas.view = 0x7fff'1234'5678'9abc;
  EXPECT_EQ(unpack<CmdSetVideoCanvas>(pack_to_string(canvas).value()).value().view, canvas.view);
}

}  // namespace
}  // namespace sorvan::test
