#pragma once

#include <string_view>

#include "commons/net/ip_address.h"
#include "commons/platform/file_descriptor.h"

namespace sorvan::test::fuzz {

// Knows no protocol and hears nothing. It attends to its connections one at a time, the oldest first.
class TcpServer {
 public:
  explicit TcpServer(const ip::sockaddr_t& address);

  // These do nothing while nobody is connected.
  void write(std::string_view bytes);
  void hangUp();

 private:
  bool findClient();

  file_descriptor listener_;
  file_descriptor client_;
};

}  // namespace sorvan::test::fuzz
