/*
 * Checks that compress_string and uncompress_string undo each other up to kMaxUncompressedSize,
 * and that a failed call does not touch its output.
 */
#include "commons/compression/compression.h"

#include <gtest/gtest.h>

#include "sorvan/error_code.h"
#include "tests/support/hex.h"

namespace sorvan::test {
namespace {

std::string compressed(const std::string& plain) {
  std::string bytes;
  EXPECT_EQ(compress_string(plain, bytes), kOk);
  return bytes;
}

TEST(CompressionTest, SpeaksTheZlibFormatUpToTheSizeLimit) {
  EXPECT_EQ(toHex(compressed("a")), "789c4b040000620062");
  for (const size_t size : {size_t{1}, kMaxUncompressedSize}) {
    std::string out;
    EXPECT_EQ(uncompress_string(compressed(std::string(size, 'a')), out), kOk);
    EXPECT_EQ(out, std::string(size, 'a'));
  }
}

TEST(CompressionTest, AFailureLeavesTheOutputAlone) {
  std::string out = "untouched";
  EXPECT_EQ(compress_string("", out), -kErrFailed);
  // The last input is a sound stream for one byte more than the limit: compressing that much
  // works, and only unpacking refuses it. The third is a stream cut off after 8 bytes.
  for (const std::string& in : {std::string(), std::string("not zlib"), compressed("cut short").substr(0, 8),
                                compressed(std::string(kMaxUncompressedSize + 1, 'a'))}) {
    EXPECT_EQ(uncompress_string(in, out), -kErrFailed) << toHex(in);
  }
  EXPECT_EQ(out, "untouched");
}

}  // namespace
}  // namespace sorvan::test
