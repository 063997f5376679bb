/*
 * Changes scripts at random, by whole runs of steps, by single steps or by the bytes inside a
 * step. mutate() draws one kind of change and may hand on to splice() or mutateStep(), which in
 * turn may damage fields or JSON values or leave the bytes to libFuzzer. Packets that begin with
 * their own length mostly keep it right, and damaged() swaps JSON values whole, so that more of
 * the results get past a first check of their form.
 */
#include "tests/fuzz/mutator.h"

#include <algorithm>
#include <cstring>

#include "commons/packet/unpacker.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace sorvan::test::fuzz {
namespace {

constexpr size_t kLongestSplice = 4;
constexpr size_t kLargestGrowth = 256;
constexpr size_t kMostSpots = 3;
constexpr size_t kCounterPlaces = 24;

// Around the library's periods and limits.
constexpr uint16_t kPausesMs[] = {0, 0, 1, 20, 20, 100, 450, 1000, 2100, 4700, 10'500, 31'000};
constexpr uint16_t kRepeats[] = {0, 0, 1, 2, 5, 20, 100, 300, 2600};
// A sequence number lies in the low half and a time in the high one.
constexpr uint32_t kStrides[] = {0, 1, 2, 0x0014'0001, 0x0028'0002, 0x0064'0001, 0x00FF, 0x4001, 0x7FFF, 0xFFFF'FFFF};

// Its low bytes make a field of any width.
constexpr int64_t kEdgeValues[] = {0,         1,         2,         -1,        -2,        100,
                                   101,       INT8_MAX,  INT8_MIN,  INT16_MAX, INT16_MIN, UINT16_MAX,
                                   INT32_MAX, INT32_MIN, INT64_MAX, INT64_MIN};
constexpr uint16_t kNoisyPausesMs[] = {0, 0, 5, 20};
constexpr uint16_t kNoisyRepeats[] = {10, 50, 200, 800};

// clang-format off
constexpr std::string_view kJsonValues[] = {
    "0", "1", "-1", "2", "3", "0.5", "255", "65535", "65536", "2147483647", "-2147483648", "4294967295", "4294967296",
    "1e19", "1e999", "-1e999", "true", "false", "null", "[]", "{}", "[[null,1]]", R"({"":{"":0}})", R"("")", R"("7")",
    R"("%s%n")", R"("\u0000")", R"("::1")", R"(",")", R"("name.test")", R"(["","::","0.0.0.0","127.0.0.1:x"])"};
// clang-format on

bool isJson(const std::string& bytes) { return bytes.starts_with('{'); }

bool beginsWithOwnLength(const std::string& bytes) {
  return bytes.size() >= wire::kLengthSize && unpacker(bytes).pop_uint16() == bytes.size();
}

}  // namespace

void Mutator::mutate(Script& script, std::span<const Script> seeds) {
  Steps& steps = script.steps;
  // Erasing can leave a script without steps, and anyOf() needs one to choose from, so such a
  // script first gets some from a seed.
  if (steps.empty()) return splice(script, anyOf(seeds));
  switch (below(16)) {
    case 0: script.setup ^= 1 << below(8); break;
    case 1: script.network = static_cast<Network>(below(static_cast<size_t>(Network::count))); break;
    case 2:
    case 3: splice(script, anyOf(seeds)); break;
    // Splices from a copy, because a vector's own elements cannot be the source of a range
    // inserted into it.
    case 4: splice(script, Script(script)); break;
    case 5: steps.erase(steps.begin() + below(steps.size())); break;
    case 6: std::swap(anyOf(steps), anyOf(steps)); break;
    default: mutateStep(anyOf(steps));
  }
}

void Mutator::splice(Script& script, const Script& donor) {
  if (donor.steps.empty()) return;
  const size_t first = below(donor.steps.size());
  // From a donor of 5 steps with first at 3, at most 2 can be taken, whatever the draw.
  const size_t count = std::min(1 + below(kLongestSplice), donor.steps.size() - first);
  const auto run = donor.steps.begin() + first;
  script.steps.insert(script.steps.begin() + below(script.steps.size() + 1), run, run + count);
}

void Mutator::mutateStep(Step& step) {
  switch (below(12)) {
    case 0: step.pauseMs = anyOf(kPausesMs); break;
    case 1: step.repeats = anyOf(kRepeats); break;
    case 2: step.stride = anyOf(kStrides); break;
    case 3: step.counterAt = below(kCounterPlaces); break;
    case 4:
    case 5:
      if (step.bytes.empty()) break;
      step.noise = random_();
      step.repeats = anyOf(kNoisyRepeats);
      step.pauseMs = anyOf(kNoisyPausesMs);
      break;
    case 6:
    case 7:
    case 8: step.bytes = damaged(step.bytes); break;
    default: mutateBytes(step.bytes);
  }
}

std::string Mutator::damaged(std::string bytes) {
  for (size_t spots = 1 + below(kMostSpots); spots > 0 && !bytes.empty(); --spots) {
    isJson(bytes) ? replaceJsonValue(bytes) : overwriteField(bytes);
  }
  return bytes;
}

void Mutator::overwriteField(std::string& bytes) {
  // Spares the header, and with it the length. At least one byte must lie behind it, or there
  // would be no place to draw.
  const size_t header = beginsWithOwnLength(bytes) && bytes.size() > wire::kHeaderSize ? wire::kHeaderSize : 0;
  const size_t at = header + below(bytes.size() - header);
  // Draws 1, 2, 4 or 8 bytes but stops at the end: with 3 bytes left, 8 becomes 3.
  const size_t width = std::min(size_t{1} << below(4), bytes.size() - at);
  const int64_t value = below(4) != 0 ? anyOf(kEdgeValues) : static_cast<int64_t>(random_());
  std::memcpy(&bytes[at], &value, width);
}

// A packet with a wrong length is turned away at the door, so that is rarely worth an execution.
void Mutator::mutateBytes(std::string& bytes) {
  // Has to be found out before the bytes change. Seven times in 8 a right length is put right
  // again afterwards.
  const bool keepsLength = beginsWithOwnLength(bytes) && below(8) != 0;
  const size_t size = bytes.size();
  // libFuzzer works in place, so the room to grow must exist beforehand; the second resize cuts
  // off what it did not use.
  bytes.resize(size + kLargestGrowth);
  bytes.resize(LLVMFuzzerMutate(reinterpret_cast<uint8_t*>(bytes.data()), size, bytes.size()));
  const auto length = static_cast<uint16_t>(bytes.size());
  if (keepsLength && length >= sizeof length) std::memcpy(bytes.data(), &length, sizeof length);
}

// Goes by punctuation alone. Where that misleads it, the result is one more damaged document.
void Mutator::replaceJsonValue(std::string& json) {
  constexpr std::string_view kEndOfKey = "\":";
  // Looks from a random place onwards and, if no key follows, goes back to the first one.
  size_t begin = json.find(kEndOfKey, below(json.size()));
  if (begin == std::string::npos) begin = json.find(kEndOfKey);
  if (begin == std::string::npos) return;
  begin += kEndOfKey.size();

  size_t end = begin;
  for (int depth = 0; end < json.size(); ++end) {
    const char c = json[end];
    // In {"a":[1,2],"b":3} the comma inside the array is at depth 1 and is passed over, and the
    // one after the array, at depth 0, ends the value of a. The last value ends at the outer
    // brace, which takes the depth to -1.
    depth += (c == '{' || c == '[') - (c == '}' || c == ']');
    if (depth < 0 || (depth == 0 && c == ',')) break;
  }
  json.replace(begin, end - begin, anyOf(kJsonValues));
}

}  // namespace sorvan::test::fuzz
