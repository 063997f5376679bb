#pragma once

#include <string>
#include <string_view>

namespace sorvan {

// The standard alphabet, padded, with "\r\n" after every 76 characters that hold no padding.
std::string base64_encode(std::string_view bytes);

// Never fails: a character outside the alphabet counts as zero, and missing padding is supplied. Adds the number of
// bytes to `count`.
std::string base64_decode(std::string_view text, int& count);

}  // namespace sorvan
