#include "commons/util/base64.h"

#include <cstdint>

#include "commons/util/units.h"

namespace sorvan {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';
constexpr size_t kBytesPerGroup = 3;
constexpr size_t kDigitsPerGroup = 4;
constexpr size_t kBitsPerDigit = 6;
constexpr size_t kBytesPerLine = 19 * kBytesPerGroup;

constexpr size_t byte_shift(size_t place) { return (kBytesPerGroup - 1 - place) * kBitsPerByte; }
constexpr size_t digit_shift(size_t place) { return (kDigitsPerGroup - 1 - place) * kBitsPerDigit; }

void encode_group(std::string_view bytes, std::string& text) {
  uint32_t bits = 0;
  for (size_t i = 0; i < bytes.size(); ++i) bits |= static_cast<uint8_t>(bytes[i]) << byte_shift(i);
  for (size_t i = 0; i < kDigitsPerGroup; ++i) {
    text += i <= bytes.size() ? kAlphabet[(bits >> digit_shift(i)) % kAlphabet.size()] : kPadding;
  }
}

void decode_group(std::string_view digits, std::string& bytes) {
  uint32_t bits = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i >= 2 && digits[i] == kPadding) return;
    if (const size_t value = kAlphabet.find(digits[i]); value != std::string_view::npos)
      bits |= value << digit_shift(i);
    // Each digit after the first completes a byte.
    if (i > 0) bytes += static_cast<char>(bits >> byte_shift(i - 1));
  }
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string text;
  for (size_t done = 0; done < bytes.size();) {
    const std::string_view group = bytes.substr(done, kBytesPerGroup);
    encode_group(group, text);
    done += group.size();
    if (done % kBytesPerLine == 0) text += "\r\n";
  }
  return text;
}

std::string base64_decode(std::string_view text, int& count) {
  std::string bytes;
  for (size_t next = 0; (next = text.find_first_not_of("\r\n", next)) < text.size(); next += kDigitsPerGroup) {
    decode_group(text.substr(next, kDigitsPerGroup), bytes);
  }
  count += static_cast<int>(bytes.size());
  return bytes;
}

}  // namespace sorvan
