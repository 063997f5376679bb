#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace sorvan {

// Appends the pieces between the delimiters, empty ones too; a delimiter at the very end opens no further piece.
inline void split(std::string_view text, char delimiter, std::vector<std::string>& pieces) {
  for (size_t begin = 0; begin < text.size();) {
    const size_t end = std::min(text.find(delimiter, begin), text.size());
    pieces.emplace_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
}

}  // namespace sorvan
