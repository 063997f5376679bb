#include "bench/cipher.h"

#include <numeric>
#include <vector>

#include "bench/measure.h"

namespace sorvan::bench {
namespace {

constexpr int kBatch = 16;  // stays in the processor's cache, like a packet that was just handed over
constexpr int kBatchesPerRound = 1000;

// The packets of a batch are new, as the media library's are: `make` fills each one's payload. Making and checking them
// is not timed. A batch is too short for the thread's CPU clock, which costs a system call; the median leaves out those
// that were interrupted.
double timeBatch(const auto& make, const auto& encrypt, const auto& check) {
  std::vector<video_packet_t> batch(kBatch);
  for (video_packet_t& packet : batch) {
    packet.ts = tick_ms();
    make(packet.payload);
  }
  const auto start = readClock(CLOCK_MONOTONIC);
  for (video_packet_t& packet : batch) require(encrypt(packet), "cannot encrypt");
  const double perPacket = Microseconds(readClock(CLOCK_MONOTONIC) - start).count() / kBatch;
  require(check(batch.back()), "a packet was not encrypted as it should be");
  return perPacket;
}

}  // namespace

Cipher::Cipher() {
  require(algorithm_ != nullptr, "OpenSSL has no AES-128-XTS");
  aes_key key{};
  std::iota(key.begin(), key.end(), 0);  // XTS refuses a key with equal halves
  require(keyed_ != nullptr && EVP_EncryptInit_ex2(keyed_.get(), algorithm_.get(), key.data(), nullptr, nullptr) == 1,
          "OpenSSL refuses the key");
}

// A virtual processor's speed changes from one moment to the next, so the two take turns, a batch at a time.
Cipher::Times Cipher::measure() {
  // As the media bridge makes a payload and hands it to the stage.
  const auto made = [this](std::string& payload) { route_.fill(payload, kPayload.data(), kPayload.size()); };
  const auto stage = [this](video_packet_t& packet) { return route_.passes(packet); };
  const auto opened = [&](video_packet_t& packet) {
    packet.uid = 1;
    return packet.payload.find(kPayload) == std::string::npos && stage(packet) && packet.payload == kPayload;
  };

  // The bytes that the stage hands its cipher: the payload, padded to whole blocks.
  const auto padded = [](std::string& payload) {
    payload = kPayload;
    payload.resize((kPayload.size() + kAesBlockSize - 1) / kAesBlockSize * kAesBlockSize);
  };
  const aes_iv iv{};
  const auto bare = [&](video_packet_t& packet) {
    auto* bytes = reinterpret_cast<unsigned char*>(packet.payload.data());
    int written = 0;
    return EVP_EncryptInit_ex2(keyed_.get(), nullptr, nullptr, iv.data(), nullptr) == 1 &&
           EVP_EncryptUpdate(keyed_.get(), bytes, &written, bytes, static_cast<int>(packet.payload.size())) == 1 &&
           EVP_EncryptFinal_ex(keyed_.get(), bytes + written, &written) == 1;
  };
  const auto changed = [](const video_packet_t& packet) { return !packet.payload.starts_with(kPayload); };

  Samples library;
  Samples against;
  for (int i = 0; i < kBatchesPerRound; ++i) {
    library.push_back(timeBatch(made, stage, opened));
    against.push_back(timeBatch(padded, bare, changed));
  }
  return {.library = median(library), .bare = median(against)};
}

}  // namespace sorvan::bench
