#pragma once

#include <cstddef>
#include <string_view>

namespace sorvan {

constexpr bool isValidChannelName(std::string_view name) {
  constexpr size_t kMaxLength = 64;
  constexpr std::string_view kAllowed =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !#$%&()+,-:;<=.>?@[]^_`{|}~";
  return !name.empty() && name.size() <= kMaxLength && name.find_first_not_of(kAllowed) == std::string_view::npos;
}

}  // namespace sorvan
