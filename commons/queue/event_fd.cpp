#include "commons/queue/event_fd.h"

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "commons/log/log.h"
#include "commons/platform/socket_error.h"

namespace sorvan {
namespace {

constexpr char kWakeUpByte = 1;
constexpr size_t kDrainSize = 64;

}  // namespace

event_fd::event_fd() {
  std::array<int, 2> ends{};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends.data()) != 0) {
    log(LogLevel::fatal, " Failed to create an event fd: %s", socket_error_string(errno).c_str());
    return;
  }
  write_fd_ = ends[0];
  read_fd_ = ends[1];
}

event_fd::~event_fd() {
  if (!is_valid()) return;
  close(write_fd_);
  close(read_fd_);
}

bool event_fd::notify() {
  if (!is_valid()) return false;
  if (pending_.exchange(true)) return true;
  // A full channel wakes the loop as well as one more byte would.
  if (send(write_fd_, &kWakeUpByte, 1, MSG_NOSIGNAL) == 1 || errno == EAGAIN) return true;
  pending_ = false;
  log(LogLevel::error, " Failed to write an increment into the event fd");
  return false;
}

bool event_fd::drain() {
  std::array<char, kDrainSize> bytes;
  const bool woken = is_valid() && recv(read_fd_, bytes.data(), bytes.size(), 0) > 0;
  // Only after the read, which could otherwise swallow the byte of a wake-up that still counts as pending.
  pending_ = false;
  return woken;
}

}  // namespace sorvan
