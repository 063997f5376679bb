#include "report/schema/record_codec.h"

#include <gtest/gtest.h>

#include "report/schema/cache_document_types.h"
#include "report/schema/report_item_types.h"
#include "tests/support/hex.h"

namespace sorvan::test {
namespace {

using io::sorvan::pelvar::ReportItem;
using rtc::cache::CacheDocument;

const std::string kDnsDocument = fromHex("5B 01 8B 01 6B 01 8C 01 68 16 C8 01 19 18 07 31 2E 32 2E 33 2E 34 00 00");

TEST(RecordCodecTest, AnEnvelopeHoldsItsUriAndOnlyWhatIsPresent) {
  ReportItem item;
  item.kavsdkQuit.header.__set_sid("abc");
  item.kavsdkQuit.__isset.header = true;
  EXPECT_EQ(encodeRecord(item), fromHex("15 00 00"));

  item.__set_uri(1005);
  item.__isset.kavsdkQuit = true;
  EXPECT_EQ(encodeRecord(item), fromHex("15 DA 0F 0C DA 0F 1C 18 03 61 62 63 00 00 00"));

  item.kavsdkQuit.__set_header({});
  EXPECT_EQ(encodeRecord(item.kavsdkQuit), fromHex("1C 00 00"));
}

TEST(RecordCodecTest, LookAlikeFieldsKeepTheirOwnIdsAndTypes) {
  io::sorvan::pelvar::KavsdkNetOb asBytes;
  asBytes.__set_payload("\1\2\3");
  EXPECT_EQ(encodeRecord(asBytes), fromHex("28 03 010203 00"));

  io::sorvan::pelvar::KavsdkNetOb3 asList;
  asList.__set_payload({1, 2, 3});
  EXPECT_EQ(encodeRecord(asList), fromHex("29 33 010203 00"));

  io::sorvan::pelvar::KavsdkViLocalFrame frame;
  frame.__set_width(640);
  frame.__set_height(480);
  EXPECT_EQ(encodeRecord(frame), fromHex("25 C007 15 800A 00"));

  io::sorvan::pelvar::WrtcPubStream stream;
  stream.__set_audio(true);
  EXPECT_EQ(encodeRecord(stream), fromHex("21 00"));
}

TEST(RecordCodecTest, CacheDocumentsHaveTheBytesThatFilesHold) {
  CacheDocument session;
  session.__set_lastSid("abc");
  EXPECT_EQ(encodeRecord(session), fromHex("28 03 61 62 63 00"));

  rtc::cache::DnsItem2 entry;
  entry.__set_expired(100);
  entry.__set_ipList({"1.2.3.4"});
  CacheDocument names;
  names.__set_dnsList2({{"k", {{"h", entry}}}});
  EXPECT_EQ(encodeRecord(names), kDnsDocument);

  CacheDocument decoded;
  ASSERT_TRUE(decodeRecord(kDnsDocument + "and a tail", decoded));
  EXPECT_EQ(decoded, names);
}

TEST(RecordCodecTest, DamagedBytesAreRefusedInSilence) {
  std::vector<std::string> damaged = {
      fromHex("28 FFFFFFFF07 61 00"),                                // a string of 2 GB
      fromHex("28 FFFFFFFF0F 61 00"),                                // one of negative size
      fromHex("5B 01 8B 016B 01 8C 0168 29 F8 80808020 00 00"),      // 67 million addresses
      fromHex("2F 00"),                                              // no such type
      fromHex("6C") + std::string(20, 0x1C) + std::string(22, 0),    // whole, but nested too deeply
      fromHex("28 818040") + std::string((1 << 20) + 1, 'a') + '\0'  // whole, but too long
  };
  for (size_t size = 0; size < kDnsDocument.size(); ++size) damaged.push_back(kDnsDocument.substr(0, size));

  testing::internal::CaptureStderr();
  for (const std::string& bytes : damaged) {
    CacheDocument document;
    EXPECT_FALSE(decodeRecord(bytes, document)) << toHex(bytes.substr(0, 32));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace sorvan::test
