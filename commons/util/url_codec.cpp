#include "commons/util/url_codec.h"

#include "commons/util/hex_digit.h"

namespace sorvan {
namespace {

// Not isalnum(), which follows the host's locale.
bool is_unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

std::string encode(std::string_view text, bool space_as_plus) {
  std::string encoded;
  for (const char c : text) {
    if (is_unreserved(c)) {
      encoded += c;
    } else if (c == ' ' && space_as_plus) {
      encoded += '+';
    } else {
      encoded += '%';
      append_hex(encoded, c);
    }
  }
  return encoded;
}

}  // namespace

std::string percent_encode(std::string_view text) { return encode(text, /*space_as_plus=*/false); }

std::string url_encode(std::string_view text) { return encode(text, /*space_as_plus=*/true); }

std::string url_decode(std::string_view text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i] == '+' ? ' ' : text[i];
    } else if (i + 2 < text.size()) {
      decoded += static_cast<char>(from_hex_digit(text[i + 1]) << 4 | from_hex_digit(text[i + 2]));
      i += 2;
    }
  }
  return decoded;
}

}  // namespace sorvan
