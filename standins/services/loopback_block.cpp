#include "standins/services/loopback_block.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace sorvan::standin {
namespace {

// 127.0.x.x to 127.15.x.x stay free for the system and for the default settings.
constexpr int kFirstBlock = 16 << 8;
constexpr int kBlockCount = (255 << 8) - kFirstBlock;

std::string prefixOf(int block) {
  return "127." + std::to_string(block >> 8) + '.' + std::to_string(block & 0xFF) + '.';
}

// A name in the abstract namespace has one holder at a time, needs no file, and is free again when its holder dies.
bool takeName(int descriptor, const std::string& name) {
  sockaddr_un address{.sun_family = AF_UNIX};
  name.copy(address.sun_path + 1, sizeof address.sun_path - 1);
  return bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

LoopbackBlock::LoopbackBlock() : claim_(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  for (int attempt = 0; claim_ && attempt < kBlockCount; ++attempt) {
    prefix_ = prefixOf(kFirstBlock + (getpid() + attempt) % kBlockCount);
    if (takeName(claim_.get(), "sorvan-loopback-" + prefix_)) return;
  }
  throw std::system_error(errno, std::generic_category(), "cannot claim a block of loopback addresses");
}

}  // namespace sorvan::standin
