#include "media/call/packet_encryption.h"

#include <arpa/inet.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "commons/log/log.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"

namespace sorvan {
namespace {

constexpr int kCannotEncrypt = -1;
constexpr uint32_t kMaxClockSkewSeconds = 29;

// Goes ahead of the ciphertext, in the clear and in network byte order.
struct [[gnu::packed]] Header {
  uint32_t time;  // seconds on the server's clock
  uint16_t seq;
  uint16_t length;  // of the plain payload, which is padded with zeros to whole blocks
  uint16_t sum;     // of its bytes

  // To network byte order, or back.
  Header swapped() const { return {htonl(time), htons(seq), htons(length), htons(sum)}; }
};

// On the stack, so that threads share nothing that they write.
constexpr size_t kBufferSize = 1442;
using Buffer = std::array<char, kBufferSize>;

// The header, and padding of less than a block.
constexpr size_t kSealGrowth = sizeof(Header) + kAesBlockSize;

constexpr size_t kMaxPlainSize = kBufferSize - kSealGrowth;

// The sum of the bytes, modulo 65536. Taken one at a time they cost as much as the cipher.
uint16_t checksum(std::string_view bytes) {
#if defined(__SSE2__)
  // Each instruction sums sixteen bytes, and four sums run side by side.
  constexpr size_t kRow = sizeof(__m128i);
  const __m128i zero = _mm_setzero_si128();
  const auto sumOf = [zero](const char* row) {
    return _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)), zero);
  };
  __m128i first = zero;
  __m128i second = zero;
  __m128i third = zero;
  __m128i fourth = zero;
  for (; bytes.size() >= 4 * kRow; bytes.remove_prefix(4 * kRow)) {
    first = _mm_add_epi64(first, sumOf(bytes.data()));
    second = _mm_add_epi64(second, sumOf(bytes.data() + kRow));
    third = _mm_add_epi64(third, sumOf(bytes.data() + 2 * kRow));
    fourth = _mm_add_epi64(fourth, sumOf(bytes.data() + 3 * kRow));
  }
  for (; bytes.size() >= kRow; bytes.remove_prefix(kRow)) first = _mm_add_epi64(first, sumOf(bytes.data()));
  const __m128i all = _mm_add_epi64(_mm_add_epi64(first, second), _mm_add_epi64(third, fourth));
  // Only the low 16 bits count, so the low 32 of each half will do.
  auto sum = static_cast<uint16_t>(_mm_cvtsi128_si32(all) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(all, all)));
#else
  // In columns, the compiler adds a row at once.
  constexpr size_t kColumns = 16;
  std::array<uint16_t, kColumns> columns{};
  for (; bytes.size() >= kColumns; bytes.remove_prefix(kColumns)) {
    for (size_t i = 0; i < kColumns; ++i) columns[i] += static_cast<unsigned char>(bytes[i]);
  }
  uint16_t sum = 0;
  for (const uint16_t column : columns) sum += column;
#endif
  for (const unsigned char byte : bytes) sum += byte;
  return sum;
}

bool isTimely(uint32_t time, uint32_t now) { return std::min(now - time, time - now) <= kMaxClockSkewSeconds; }

// Whether a whole key came of the vendor key, the channel name and the master key.
bool deriveKey(const CallContext& context, aes_key& key, aes_iv& iv) {
  crypto_init();
  const int length = derive_key_and_iv(
      key, iv, context.context().vendorKey() + context.channelName() + context.parameters().session.masterKey.value());
  const int expected = static_cast<int>(key.size());
  if (length > expected) log(LogLevel::error, "generate key length %d larger than max %d", length, expected);
  return length == expected;
}

}  // namespace

PacketEncryption::PacketEncryption(const CallContext& context)
    : IPacketObserverFilter(kSealGrowth),
      facts_(context),
      hasKey_(deriveKey(context, key_, iv_)),
      audio_{{aes_direction::encrypt, key_}, {aes_direction::decrypt, key_}},
      video_{{aes_direction::encrypt, key_}, {aes_direction::decrypt, key_}} {}

PacketEncryption::~PacketEncryption() { crypto_cleanup(); }

int PacketEncryption::filter(audio_packet_t& packet) {
  return seals(packet) ? transform(packet, audio_, sentAudio, receivedAudio) : kPassPacket;
}

int PacketEncryption::filter(video_packet_t& packet) { return transform(packet, video_, sentVideo, receivedVideo); }

int PacketEncryption::transform(media_packet_t& packet, Ciphers& ciphers, PacketTimeCounter& sent,
                                PacketTimeCounter& received) const {
  const bool isLocal = packet.uid == 0;
  const uint64_t start = isLocal ? packet.ts : tick_ms();
  const auto serverSeconds = static_cast<uint32_t>(facts_.serverTimeAt(start) / kMsPerSecond);
  const bool done = hasKey_ && (isLocal ? encrypt(packet, serverSeconds, ciphers.sealing)
                                        : decrypt(packet, serverSeconds, ciphers.opening));
  if (!done) return isLocal ? kCannotEncrypt : kConsumePacket;

  (isLocal ? sent : received).add(static_cast<uint32_t>(tick_ms() - start));
  return kPassPacket;
}

bool PacketEncryption::encrypt(media_packet_t& packet, uint32_t serverSeconds, aes_cipher& cipher) const {
  std::string& payload = packet.payload;
  if (payload.size() > kMaxPlainSize) return false;
  const auto length = static_cast<uint16_t>(payload.size());
  const int padded = (length + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize;
  const Header header = Header{serverSeconds, packet.seq, length, checksum(payload)}.swapped();

  // Sealed where it lies, in the room that its maker left: the plain bytes move up behind the header, over the zeros
  // that growing wrote, and those beyond them are the padding.
  payload.resize(sizeof header + padded);
  char* body = payload.data() + sizeof header;
  std::copy_backward(payload.data(), payload.data() + length, body + length);
  std::memcpy(payload.data(), &header, sizeof header);

  // An empty payload fails too: the cipher needs at least one block. A packet that fails is dropped.
  if (const int written = cipher.transform(body, body, padded, iv_); written == 0 || written != padded) {
    log(LogLevel::error, "package encrypt error: roundup_length/encrypt_length: %d/%d", padded, written);
    return false;
  }
  packet.length = static_cast<uint16_t>(payload.size());
  return true;
}

bool PacketEncryption::decrypt(media_packet_t& packet, uint32_t serverSeconds, aes_cipher& cipher) const {
  const size_t size = packet.payload.size();
  if (size <= sizeof(Header) || (size - sizeof(Header)) % kAesBlockSize != 0) return false;

  Header header{};
  std::memcpy(&header, packet.payload.data(), sizeof header);
  header = header.swapped();
  if (header.seq != packet.seq || !isTimely(header.time, serverSeconds)) {
    log(LogLevel::error, "package encrypt error: verify failed, seq: %d %d, server ts: %u %u", header.seq, packet.seq,
        header.time, serverSeconds);
    return false;
  }

  const std::string_view body = std::string_view(packet.payload).substr(sizeof header);
  if (body.size() > kBufferSize || body.size() < header.length) return false;
  const int padded = static_cast<int>(body.size());
  Buffer buffer;
  if (const int written = cipher.transform(buffer.data(), body.data(), padded, iv_); written != padded) {
    log(LogLevel::info, "package encrypt error: len0/len1: %d %d", padded, written);
    return false;
  }

  packet.payload.assign(buffer.data(), header.length);
  packet.length = header.length;
  const uint16_t sum = checksum(packet.payload);
  if (sum != header.sum) {
    log(LogLevel::info, "package encrypt error: packet %d len %d len0/len1 %d/%zu checksum exp/act %u/%u", packet.seq,
        header.length, header.length, size, header.sum, sum);
  }
  return sum == header.sum;
}

size_t PacketEncryption::plainSize(std::string_view sealed) {
  if (sealed.size() < sizeof(Header)) return sealed.size();
  Header header{};
  std::memcpy(&header, sealed.data(), sizeof header);
  return header.swapped().length;
}

}  // namespace sorvan
