#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "commons/net/ip_address.h"
#include "commons/platform/file_descriptor.h"

namespace sorvan::bench {

inline constexpr size_t kLargestDatagram = 1500;

// With the buffer sizes of the library's relay socket.
file_descriptor openSocket(const ip::sockaddr_t& address);

// A video packet of kPayload, as a relay carries it.
std::string makeDatagram(uint32_t uid, uint16_t seq);

// The far end of the packet path, for the library and the bare loop alike: just enough of a relay to keep an engine
// logged in. It has no thread and never waits on its socket, so a sender does not pay for waking it.
class Wire {
 public:
  explicit Wire(const std::string& host);

  const ip::sockaddr_t& address() const { return address_; }
  // Where that user's video came from.
  const ip::sockaddr_t& addressOf(uint32_t uid) const { return users_.at(uid); }

  void send(const ip::sockaddr_t& to, std::string_view datagram) const;

  // Deals with all that has arrived.
  void serve();
  // Of the video packets that held kPayload: how many so far, and when the kernel took the last, by CLOCK_REALTIME.
  uint64_t arrivals() const { return arrivals_; }
  std::chrono::nanoseconds lastArrival() const { return lastArrival_; }

 private:
  void handle(const ip::sockaddr_t& from, std::string_view datagram, std::chrono::nanoseconds arrival);

  ip::sockaddr_t address_;
  file_descriptor socket_;
  std::map<uint32_t, ip::sockaddr_t> users_;
  uint64_t arrivals_ = 0;
  std::chrono::nanoseconds lastArrival_{};
};

}  // namespace sorvan::bench
