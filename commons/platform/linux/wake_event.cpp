#include "commons/platform/wake_event.h"

#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>

namespace sorvan {
namespace {

constexpr int kForever = -1;
constexpr auto kPauseAfterRefusal = std::chrono::milliseconds(50);

}  // namespace

wake_event::wake_event() : counter_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void wake_event::signal() { eventfd_write(counter_.get(), 1); }

wake_event::Cause wake_event::wait(const std::vector<int>& descriptors, std::optional<uint64_t> timeout_ms) {
  std::vector<pollfd> watched = {{.fd = counter_.get(), .events = POLLIN}};
  for (const int descriptor : descriptors) watched.push_back({.fd = descriptor, .events = POLLIN});

  const int timeout = timeout_ms ? static_cast<int>(std::min<uint64_t>(*timeout_ms, INT_MAX)) : kForever;
  const int ready = poll(watched.data(), watched.size(), timeout);
  // A host that has lowered its descriptor limit far enough makes every poll fail, and the caller must not spin.
  if (ready < 0 && errno != EINTR) std::this_thread::sleep_for(kPauseAfterRefusal);

  if (eventfd_t signals = 0; eventfd_read(counter_.get(), &signals) == 0) return Cause::signal;
  return ready > 0 ? Cause::descriptor : Cause::timeout;
}

}  // namespace sorvan
