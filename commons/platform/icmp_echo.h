#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commons/net/ip_address.h"
#include "commons/platform/file_descriptor.h"

namespace sorvan {

struct echo_answer {
  enum class Kind { reply, hostUnreachable, netUnreachable, otherError };

  Kind kind = Kind::otherError;
  // The host, or the router that gave up.
  ip::sockaddr_t from;
  // What a reply brought back.
  std::string data;
};

// One ICMP echo request on its way. It has a socket to itself, so a late answer to it can reach no other.
class icmp_echo {
 public:
  // Whether this process may send any.
  static bool is_available();

  // A zero `source` leaves the choice to the system. Nothing when the request could not be sent, except that a missing
  // route counts as an answer.
  static std::optional<icmp_echo> send(const ip::sockaddr_t& destination, const ip::sockaddr_t& source,
                                       std::string_view data);

  // Readable, or in error, when an answer may have come.
  int descriptor() const { return socket_.get(); }

  // Never blocks. Ask once before waiting on the descriptor.
  std::optional<echo_answer> receive();

 private:
  explicit icmp_echo(int family);

  std::string make_request(std::string_view data) const;
  bool is_ours(std::string_view message) const;
  std::optional<echo_answer> receive_error();
  std::optional<echo_answer> receive_reply();

  int family_;
  file_descriptor socket_;
  bool is_raw_ = false;
  uint16_t identifier_ = 0;
  uint16_t sequence_ = 0;
  std::optional<echo_answer> refusal_;
};

}  // namespace sorvan
