/*
 * Pins down the exact results of small text helpers for paths, formatting, splitting, URL escapes
 * and Base64. Expected values are mostly literal, and the two codecs are also run back to the
 * original bytes. Edge cases such as empty, binary and cut-off input make up much of the tables.
 */
#include <gmock/gmock.h>

#include "commons/util/base64.h"
#include "commons/util/format.h"
#include "commons/util/path.h"
#include "commons/util/split.h"
#include "commons/util/url_codec.h"

namespace sorvan::test {
namespace {

std::string everyByte() {
  std::string bytes;
  for (int byte = 0; byte < 256; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

TEST(JoinPath, AddsASlashOnlyWhereOneIsMissing) {
  EXPECT_EQ(joinPath("data", "a.log"), "data/a.log");
  EXPECT_EQ(joinPath("data/", "a.log"), "data/a.log");
  EXPECT_EQ(joinPath("data\\", "a.log"), "data\\a.log");
  EXPECT_EQ(joinPath("", "a.log"), "a.log");
  EXPECT_EQ(joinPath("data", ""), "data");
}

TEST(Format, CutsNothing) {
  const std::string longText(5000, 'x');
  EXPECT_EQ(format("%s:%02x", longText.c_str(), 10), longText + ":0a");
  EXPECT_EQ(format("%s", ""), "");
}

TEST(Split, AppendsEveryPieceButAnEmptyLastOne) {
  std::vector<std::string> pieces = {"kept"};
  // The pieces are added to what the vector holds. "a,,b," gives a, an empty piece and b, the
  // empty text gives nothing, and ",c" gives an empty piece and c.
  for (const char* text : {"a,,b,", "", ",c"}) split(text, ',', pieces);
  EXPECT_THAT(pieces, testing::ElementsAre("kept", "a", "", "b", "", "c"));
}

TEST(UrlCodec, EscapesAllButTheUnreserved) {
  EXPECT_EQ(url_encode("a b/c-_.~+\xE9"), "a+b%2Fc-_.~%2B%E9");
  EXPECT_EQ(url_decode("a+b%2fc"), "a b/c");
  EXPECT_EQ(url_decode(url_encode(everyByte())), everyByte());
}

TEST(UrlCodec, DropsThePercentOfAnUnfinishedEscape) {
  EXPECT_EQ(url_decode("50%"), "50");
  EXPECT_EQ(url_decode("50%4"), "504");
}

TEST(Base64, PadsAndBreaksLines) {
  // 57 bytes are 19 whole groups of three, which fill a line of 76 characters and end it with a
  // break. 56 bytes also yield 76 characters, but the last is padding and no break follows.
  const std::string line = std::string(76, 'A') + "\r\n";
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {"\xFB\xFF\xFE", "+//+"},
      {std::string(56, '\0'), std::string(75, 'A') + "="},
      {std::string(57, '\0'), line},
      {std::string(58, '\0'), line + "AA=="},
  };
  for (const auto& [bytes, text] : cases) {
    int count = 100;
    EXPECT_EQ(base64_encode(bytes), text);
    EXPECT_EQ(base64_decode(text, count), bytes);
    // The decoder adds to the count it is given instead of setting it.
    EXPECT_EQ(count, 100 + std::ssize(bytes));
  }
}

TEST(Base64, DecodesWhatItCanOfADamagedText) {
  int count = 0;
  // The view ends before the final J, which is still there in memory; reading past the end would
  // give "abcabc".
  EXPECT_EQ(base64_decode(std::string_view("YWJjYWJj").substr(0, 7), count), "abcab");
  EXPECT_EQ(base64_decode("YWJjY", count), "abc");
  // The bad character counts as zero bits: the low bits 01 of J become 0x40, which is "@".
  EXPECT_EQ(base64_decode("YWJ\xFF", count), "ab@");
}

}  // namespace
}  // namespace sorvan::test
