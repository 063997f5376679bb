/*
 * Pins down the packet format byte by byte and checks that the reader survives damaged input. One
 * message with every kind of field is compared with a fixed byte string, read back, cut short at
 * each length and grown to the limit. Further tests take the header check, the reader and the swap
 * guard one at a time. A change to the order or width of a field in the format breaks the fixed
 * string first.
 */
#include "commons/packet/packet.h"

#include <gmock/gmock.h>

#include "commons/packet/string_swap_guard.h"
#include "tests/support/hex.h"
#include "tests/support/log_capture.h"

namespace sorvan::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

// Has no packet header of its own; it is written as its two fields, one after the other, inside a
// list.
struct Server {
  std::string ip;
  std::vector<uint16_t> ports;

  bool operator==(const Server&) const = default;
  static auto fields(auto& self) { return std::tie(self.ip, self.ports); }
};

struct PEmpty : packet_of<PEmpty, Service::command, 4> {};

struct PEveryKind : packet_of<PEveryKind, Service::relay, 7> {
  bool flag = false;
  int16_t small = 0;
  uint32_t medium = 0;
  uint64_t large = 0;
  std::string text;
  std::vector<uint8_t> bytes;
  std::set<uint16_t> seqs;
  std::map<uint32_t, std::string> names;
  std::vector<Server> servers;

  // The order here is the order on the wire, for writing and reading alike.
  static auto fields(auto& self) {
    return std::tie(self.flag, self.small, self.medium, self.large, self.text, self.bytes, self.seqs, self.names,
                    self.servers);
  }
};

// Numbers are written low byte first: 3f00 is the total of 63 bytes, feff is -2 and 02010000 is
// 258. Texts and containers start with a two-byte count, as 0300 before "abc".
const std::string kEveryKindBytes = fromHex(
    "3f00 0100 0700 01 feff 02010000 0100000000000000 0300616263 02000908 0300030005000700"
    "0200 01000000 010061 02000000 010062 0100 010078 01005000");

PEveryKind everyKind() {
  PEveryKind message;
  message.flag = true;
  message.small = -2;
  message.medium = 258;
  message.large = 1;
  message.text = "abc";
  message.bytes = {9, 8};
  // Given out of order on purpose: set and map are sorted, so the bytes hold 3, 5, 7 and the names
  // 1, 2.
  message.seqs = {7, 3, 5};
  message.names = {{2, "b"}, {1, "a"}};
  message.servers = {{"x", {80}}};
  return message;
}

TEST(PacketTest, WritesAndReadsEveryKindOfField) {
  EXPECT_EQ(toHex(pack_to_string(PEmpty()).value()), "060000000400");

  const PEveryKind sent = everyKind();
  EXPECT_EQ(toHex(pack_to_string(sent).value()), toHex(kEveryKindBytes));
  const PEveryKind received = unpack<PEveryKind>(kEveryKindBytes).value();
  EXPECT_EQ(PEveryKind::fields(received), PEveryKind::fields(sent));
}

TEST(PacketTest, NoticesEveryTruncationAndStaysInsideItsBytes) {
  // Each prefix from 0 to 62 bytes has to be refused, whether the cut falls in the header or in a
  // field.
  for (size_t size = 0; size < kEveryKindBytes.size(); ++size) {
    // A block of exactly this size, so that the sanitizer sees one byte too many.
    const std::vector<char> cut(kEveryKindBytes.data(), kEveryKindBytes.data() + size);
    EXPECT_FALSE(unpack<PEveryKind>({cut.data(), cut.size()})) << size << " bytes";
  }
}

TEST(PacketTest, KeepsWhatWasWrittenAsItGrows) {
  PEveryKind sent = everyKind();
  // The message grows to some 31,500 bytes, so the fields written early must survive each
  // enlargement of the buffer.
  sent.text.assign(1490, 't');
  sent.bytes.assign(30'000, 7);
  const PEveryKind received = unpack<PEveryKind>(pack_to_string(sent).value()).value();
  EXPECT_TRUE(PEveryKind::fields(received) == PEveryKind::fields(std::as_const(sent)));
}

TEST(PacketTest, RefusesWhatItsLengthsCannotExpress) {
  // What the limit leaves for the text once the header, the fixed fields and the empty counts are
  // paid for, so the next message fits to the byte.
  const size_t room = wire::kMaxCount - pack_to_string(PEveryKind())->size();
  PEveryKind message;
  message.text.resize(room);
  EXPECT_EQ(pack_to_string(message).value().size(), wire::kMaxCount);

  // At room + 1 the text's own count still fits but the total does not; at the second size not
  // even the count does.
  for (const size_t size : {room + 1, wire::kMaxCount + 1}) {
    message.text.resize(size);
    EXPECT_FALSE(pack_to_string(message));
  }

  packer out;
  // A failed write sticks: pack() reports it, and no partial bytes are left to be sent by mistake.
  out << std::vector<uint8_t>(wire::kMaxCount + 1);
  EXPECT_FALSE(out.pack());
  EXPECT_TRUE(out.bytes().empty());
}

TEST(PacketTest, HeaderCheckWantsTheDeclaredLength) {
  const LogCapture logged;
  // Gives the reader's position after an accepted header, or nothing when the check refuses it.
  const auto positionAfterCheck = [](const char* hex) {
    const std::string bytes = fromHex(hex);
    unpacker in(bytes);
    uint16_t service = 0;
    uint16_t uri = 0;
    return parse_packet_header(in, service, uri) ? std::optional(in.position()) : std::nullopt;
  };

  EXPECT_EQ(positionAfterCheck("0500 0100 07"), std::nullopt);
  EXPECT_EQ(positionAfterCheck("0a00 0100 0700 0000"), std::nullopt);
  // Surplus data is fine, 8 bytes for a declared 6. The reader is then left just behind the length
  // field.
  EXPECT_EQ(positionAfterCheck("0600 0100 0700 0000"), 2);
  EXPECT_THAT(logged.lines(LogLevel::error),
              ElementsAre("incomplete packet: length=5", "packet length is too small: expected=10 actual=8"));
}

TEST(UnpackerTest, YieldsZerosFromTheFirstShortReadOn) {
  // The text claims five bytes and two exist. The next read gives 0 and not 0x61, because after
  // one short read the reader hands out nothing more.
  const std::string bytes = fromHex("0500 6162");
  unpacker in(bytes);
  EXPECT_EQ(in.pop_string(), "");
  EXPECT_EQ(in.pop_uint8(), 0);
  EXPECT_TRUE(in.ran_short());
}

TEST(UnpackerTest, BelievesNoCountAndKeepsTheFirstOfARepeatedKey) {
  // The count claims 65,535 pairs. Key 1 comes twice, with 10 and then 11, and the first is kept;
  // key 2 has no value and is left out.
  const std::string bytes = fromHex("ffff 01 0a 01 0b 02");
  unpacker in(bytes);
  EXPECT_THAT((in.pop<std::map<uint8_t, uint8_t>>()), ElementsAre(Pair(1, 10)));
  EXPECT_TRUE(in.ran_short());
}

TEST(StringSwapGuardTest, GivesThePayloadBack) {
  std::string field;
  std::string payload = "frame";
  {
    // While the guard lives, the field holds the payload's contents; its destructor swaps them
    // back.
    const string_swap_guard lent(field, payload);
    EXPECT_EQ(field, "frame");
  }
  EXPECT_EQ(payload, "frame");
}

}  // namespace
}  // namespace sorvan::test
