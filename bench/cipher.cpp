#include "bench/cipher.h"

#include <numeric>
#include <vector>

#include "bench/measure.h"

namespace sorvan::bench {
namespace {

constexpr int kBatch = 16;  // stays in the processor's cache, like a packet that was just handed over
constexpr int kBatchesPerRound = 1000;

// The packets of each batch are new, as the media library's are. Making and checking them is not timed. A batch is too
// short for the thread's CPU clock, which costs a system call; the median leaves out those that were interrupted.
double timePerPacket(const auto& encrypt, const auto& check) {
  Samples times;
  for (int i = 0; i < kBatchesPerRound; ++i) {
    std::vector<video_packet_t> batch(kBatch);
    for (video_packet_t& packet : batch) {
      packet.ts = tick_ms();
      packet.payload = kPayload;
    }
    const auto start = readClock(CLOCK_MONOTONIC);
    for (video_packet_t& packet : batch) require(encrypt(packet), "cannot encrypt");
    times.push_back(Microseconds(readClock(CLOCK_MONOTONIC) - start).count() / kBatch);
    require(check(batch.back()), "a packet was not encrypted as it should be");
  }
  return median(times);
}

}  // namespace

Cipher::Cipher() {
  require(algorithm_ != nullptr, "OpenSSL has no AES-128-XTS");
  aes_key key{};
  std::iota(key.begin(), key.end(), 0);  // XTS refuses a key with equal halves
  require(keyed_ != nullptr && EVP_EncryptInit_ex2(keyed_.get(), algorithm_.get(), key.data(), nullptr, nullptr) == 1,
          "OpenSSL refuses the key");
}

double Cipher::library() {
  const auto filter = [this](video_packet_t& packet) { return encryption_.filter(packet) == kPassPacket; };
  return timePerPacket(filter, [&](video_packet_t& packet) {
    packet.uid = 1;
    return packet.payload.find(kPayload) == std::string::npos && filter(packet) && packet.payload == kPayload;
  });
}

double Cipher::bare() {
  const aes_iv iv{};
  const auto encrypt = [&](video_packet_t& packet) {
    auto* bytes = reinterpret_cast<unsigned char*>(packet.payload.data());
    int written = 0;
    return EVP_EncryptInit_ex2(keyed_.get(), nullptr, nullptr, iv.data(), nullptr) == 1 &&
           EVP_EncryptUpdate(keyed_.get(), bytes, &written, bytes, static_cast<int>(packet.payload.size())) == 1 &&
           EVP_EncryptFinal_ex(keyed_.get(), bytes + written, &written) == 1;
  };
  return timePerPacket(encrypt, [](const video_packet_t& packet) { return packet.payload != kPayload; });
}

}  // namespace sorvan::bench
