#pragma once

#include <string>
#include <type_traits>

#include "commons/packet/packet.h"

namespace sorvan::test::fuzz {

// The bytes of a Packet that has `content` as its body, or that the function `content` has filled in.
// Empty when that is too long.
template <class Packet, class Content>
std::string packed(const Content& content) {
  Packet message;
  if constexpr (std::is_base_of_v<Content, Packet>) {
    static_cast<Content&>(message) = content;
  } else {
    content(message);
  }
  return pack_to_string(message).value_or("");
}

template <class Packet>
std::string packed() {
  return packed<Packet>([](Packet&) {});
}

}  // namespace sorvan::test::fuzz
