#pragma once

#include <atomic>

namespace sorvan {

// The channel by which any thread wakes an event loop: a socket pair whose reading end the loop watches.
class event_fd {
 public:
  event_fd();
  ~event_fd();

  event_fd(const event_fd&) = delete;
  event_fd& operator=(const event_fd&) = delete;

  bool is_valid() const { return read_fd_ >= 0; }
  // -1 when the system had no room for the pair.
  int read_fd() const { return read_fd_; }
  int write_fd() const { return write_fd_; }

  // True when the loop is due to wake. Never blocks, and writes only once between two drains.
  bool notify();

  // True when a wake-up was waiting. Look for work after this, not before: a notify() may be folded into this one.
  bool drain();

 private:
  int write_fd_ = -1;
  int read_fd_ = -1;
  std::atomic<bool> pending_ = false;
};

}  // namespace sorvan
