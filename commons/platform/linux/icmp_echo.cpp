#include "commons/platform/icmp_echo.h"

#include <netinet/icmp6.h>
#include <netinet/ip_icmp.h>
#include <sys/random.h>
// After the C library's headers, whose types it uses.
#include <linux/errqueue.h>

#include <array>
#include <cerrno>
#include <utility>

#include "commons/util/raw_bytes.h"

namespace sorvan {
namespace {

using Kind = echo_answer::Kind;

// The same in both families.
struct echo_header {
  uint8_t type;
  uint8_t code;
  uint16_t checksum;
  uint16_t identifier;
  uint16_t sequence;
};

// What differs between ICMP and ICMPv6.
struct dialect {
  int protocol;
  int option_level;
  int error_option;
  uint8_t request;
  uint8_t reply;
  uint8_t redirect;
  uint8_t unreachable;
  uint8_t no_net_code;
  uint8_t no_host_code;
};

constexpr dialect kIcmp4 = {IPPROTO_ICMP,  IPPROTO_IP,        IP_RECVERR,       ICMP_ECHO,        ICMP_ECHOREPLY,
                            ICMP_REDIRECT, ICMP_DEST_UNREACH, ICMP_NET_UNREACH, ICMP_HOST_UNREACH};
constexpr dialect kIcmp6 = {IPPROTO_ICMPV6,        IPPROTO_IPV6, IPV6_RECVERR,      ICMP6_ECHO_REQUEST,
                            ICMP6_ECHO_REPLY,      ND_REDIRECT,  ICMP6_DST_UNREACH, ICMP6_DST_UNREACH_NOROUTE,
                            ICMP6_DST_UNREACH_ADDR};

constexpr const dialect& dialect_of(int family) { return family == AF_INET ? kIcmp4 : kIcmp6; }

// Ample for the answers to our own requests; others may be cut.
using message_buffer = std::array<char, 256>;

// The ones' complement sum of RFC 1071.
uint16_t internet_checksum(std::string_view bytes) {
  uint32_t sum = 0;
  for (size_t i = 0; i < bytes.size(); i += sizeof(uint16_t)) sum += from_bytes<uint16_t>(bytes.substr(i));
  while (sum > UINT16_MAX) sum = (sum & UINT16_MAX) + (sum >> 16);
  return ~sum;
}

std::string_view after(std::string_view bytes, size_t size) { return bytes.substr(std::min(size, bytes.size())); }

Kind kind_of(const sock_extended_err& error, const dialect& icmp) {
  if (error.ee_type != icmp.unreachable) return Kind::otherError;
  if (error.ee_code == icmp.no_net_code) return Kind::netUnreachable;
  return error.ee_code == icmp.no_host_code ? Kind::hostUnreachable : Kind::otherError;
}

}  // namespace

// Datagram sockets need no privilege, but the system may keep them from our group.
icmp_echo::icmp_echo(int family) : family_(family) {
  for (const int type : {SOCK_DGRAM, SOCK_RAW}) {
    socket_ = file_descriptor(socket(family, type | SOCK_CLOEXEC | SOCK_NONBLOCK, dialect_of(family).protocol));
    is_raw_ = type == SOCK_RAW;
    if (socket_) break;
  }
  if (std::array<uint16_t, 2> random{}; getentropy(random.data(), sizeof random) == 0) {
    identifier_ = random[0];
    sequence_ = random[1];
  }
}

bool icmp_echo::is_available() { return icmp_echo(AF_INET).socket_ || icmp_echo(AF_INET6).socket_; }

std::optional<icmp_echo> icmp_echo::send(const ip::sockaddr_t& destination, const ip::sockaddr_t& source,
                                         std::string_view data) {
  icmp_echo echo(destination.family());
  const dialect& icmp = dialect_of(echo.family_);
  const int on = 1;
  if (!echo.socket_ || setsockopt(echo.descriptor(), icmp.option_level, icmp.error_option, &on, sizeof on) != 0) {
    return std::nullopt;
  }
  if (source.family() != AF_UNSPEC && bind(echo.descriptor(), &source.any, source.length()) != 0) return std::nullopt;

  const std::string request = echo.make_request(data);
  if (sendto(echo.descriptor(), request.data(), request.size(), 0, &destination.any, destination.length()) < 0) {
    if (errno != ENETUNREACH && errno != EHOSTUNREACH) return std::nullopt;
    echo.refusal_ = {.kind = errno == ENETUNREACH ? Kind::netUnreachable : Kind::hostUnreachable};
  }
  return echo;
}

std::optional<echo_answer> icmp_echo::receive() {
  if (refusal_) return std::exchange(refusal_, std::nullopt);
  if (auto error = receive_error()) return error;
  return receive_reply();
}

// Only a raw IPv4 socket sends our checksum; the kernel replaces it on the others.
std::string icmp_echo::make_request(std::string_view data) const {
  echo_header header{.type = dialect_of(family_).request, .identifier = identifier_, .sequence = sequence_};
  header.checksum = internet_checksum(to_bytes(header).append(data));
  return to_bytes(header).append(data);
}

// A raw socket hears the answers to everybody's echoes. For a datagram socket the kernel sorts them, by an identifier
// of its own choice.
bool icmp_echo::is_ours(std::string_view message) const {
  const auto header = from_bytes<echo_header>(message);
  return message.size() >= sizeof header && header.sequence == sequence_ &&
         (!is_raw_ || header.identifier == identifier_);
}

std::optional<echo_answer> icmp_echo::receive_error() {
  struct report {
    sock_extended_err error;
    ip::sockaddr_t sender;
  };
  message_buffer request{};
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(report))> control{};
  iovec data{request.data(), request.size()};
  msghdr message{.msg_iov = &data, .msg_iovlen = 1, .msg_control = control.data(), .msg_controllen = control.size()};

  const ssize_t size = recvmsg(descriptor(), &message, MSG_ERRQUEUE);
  if (size < 0 || !is_ours({request.data(), static_cast<size_t>(size)})) return std::nullopt;

  const auto found = from_bytes<report>(after({control.data(), message.msg_controllen}, CMSG_LEN(0)));
  // After a redirect the request still travels on.
  if (found.error.ee_type == dialect_of(family_).redirect) return std::nullopt;
  return echo_answer{.kind = kind_of(found.error, dialect_of(family_)), .from = found.sender};
}

std::optional<echo_answer> icmp_echo::receive_reply() {
  message_buffer buffer{};
  ip::sockaddr_t from;
  socklen_t from_length = sizeof from;
  const ssize_t size = recvfrom(descriptor(), buffer.data(), buffer.size(), 0, &from.any, &from_length);
  if (size < 0) return std::nullopt;

  std::string_view message(buffer.data(), size);
  if (is_raw_ && family_ == AF_INET) message = after(message, from_bytes<iphdr>(message).ihl * sizeof(uint32_t));
  if (!is_ours(message) || from_bytes<echo_header>(message).type != dialect_of(family_).reply) return std::nullopt;
  return echo_answer{.kind = Kind::reply, .from = from, .data = std::string(after(message, sizeof(echo_header)))};
}

}  // namespace sorvan
