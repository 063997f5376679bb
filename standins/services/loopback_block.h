#pragma once

#include <string>

#include "commons/platform/file_descriptor.h"

namespace sorvan::standin {

// The addresses 127.a.b.1 to 127.a.b.254, which no other LoopbackBlock on the machine has while this one lives. That
// lets servers with fixed ports run in many processes at once.
class LoopbackBlock {
 public:
  // Throws std::system_error when it cannot claim one.
  LoopbackBlock();

  std::string address(int host) const { return prefix_ + std::to_string(host); }

 private:
  file_descriptor claim_;
  std::string prefix_;
};

}  // namespace sorvan::standin
