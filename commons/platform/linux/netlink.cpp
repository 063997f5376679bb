#include "commons/platform/linux/netlink.h"

#include <sys/socket.h>

#include <cerrno>
#include <optional>

#include "commons/util/raw_bytes.h"

namespace sorvan::netlink {
namespace {

// The kernel fills no datagram of a list beyond this.
constexpr size_t kMaxDatagramSize = 32768;

}  // namespace

std::string_view find_attribute(std::string_view attributes, uint16_t type) {
  for (;;) {
    const auto header = from_bytes<nlattr>(attributes);
    if (header.nla_len < sizeof header || header.nla_len > attributes.size()) return {};
    if ((header.nla_type & NLA_TYPE_MASK) == type) return skip(attributes.substr(0, header.nla_len), sizeof header);
    attributes = skip(attributes, header.nla_len);
  }
}

file_descriptor open(int protocol, uint32_t groups) {
  file_descriptor socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, protocol));
  if (!socket || groups == 0) return socket;

  const sockaddr_nl local{.nl_family = AF_NETLINK, .nl_groups = groups};
  if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return file_descriptor();
  return socket;
}

int receive(const file_descriptor& socket, const std::function<void(uint16_t, std::string_view)>& on_message) {
  std::string datagram(kMaxDatagramSize, '\0');
  const ssize_t size = recv(socket.get(), datagram.data(), datagram.size(), MSG_TRUNC);
  if (size < 0) return errno;

  for (std::string_view rest = std::string_view(datagram).substr(0, size); !rest.empty();) {
    const auto header = from_bytes<nlmsghdr>(rest);
    if (header.nlmsg_len < sizeof header || header.nlmsg_len > rest.size()) return EMSGSIZE;
    on_message(header.nlmsg_type, skip(rest.substr(0, header.nlmsg_len), sizeof header));
    rest = skip(rest, header.nlmsg_len);
  }
  return 0;
}

int dump(int protocol, uint16_t type, std::string_view request, const std::function<void(std::string_view)>& on_entry) {
  const file_descriptor socket = open(protocol);
  if (!socket) return errno;

  std::string message = to_bytes(nlmsghdr{.nlmsg_len = static_cast<uint32_t>(sizeof(nlmsghdr) + request.size()),
                                          .nlmsg_type = type,
                                          .nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP});
  message += request;
  if (send(socket.get(), message.data(), message.size(), 0) < 0) return errno;

  // The kernel prepares each datagram while we read the one before, so there is never anything to wait for. A list
  // that changed meanwhile is taken as it is: the notice of that change leads to another look.
  std::optional<int> result;
  while (!result) {
    const int error = receive(socket, [&](uint16_t kind, std::string_view body) {
      if (kind == NLMSG_DONE || kind == NLMSG_ERROR) {
        result = -from_bytes<int>(body);
      } else {
        on_entry(body);
      }
    });
    if (error != 0) return error;
  }
  return *result;
}

}  // namespace sorvan::netlink
