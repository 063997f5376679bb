// Every packet against bytes that were computed apart from this code, so that a mistake shared by the writer and the
// reader still shows.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "commons/packet/packet.h"
#include "tests/support/hex.h"

namespace sorvan::test {

inline std::string packToHex(const packet& message) { return toHex(pack_to_string(message).value_or("")); }

// What a Packet reads from `bytes`, packed again; nothing when it runs short.
template <class Packet>
std::optional<std::string> reread(std::string_view bytes) {
  const auto message = unpack<Packet>(bytes);
  return message ? std::optional(packToHex(*message)) : std::nullopt;
}

using Reread = std::optional<std::string>(std::string_view bytes);

inline void expectBytes(const packet& message, Reread read, const std::string& hex) {
  EXPECT_EQ(packToHex(message), hex);
  const std::string bytes = fromHex(hex);
  EXPECT_EQ(read(bytes), hex);
  EXPECT_EQ(read(bytes + "more"), hex);
  for (size_t size = 0; size < bytes.size(); ++size) EXPECT_FALSE(read(bytes.substr(0, size))) << size << " of " << hex;
}

// Packets that share `body`, each behind its own header. `fill` sets their fields by name.
template <class... Packets>
void expectLayout(const std::array<const char*, sizeof...(Packets)>& headers, const std::string& body,
                  const auto& fill) {
  auto header = headers.begin();
  const auto expectOne = [&]<class Packet>(Packet message) {
    fill(message);
    expectBytes(message, reread<Packet>, *header++ + body);
  };
  (expectOne(Packets()), ...);
}

}  // namespace sorvan::test
