#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <event2/event.h>

#include "commons/lifetime/c_handle.h"
#include "commons/net/ip_address.h"
#include "commons/platform/file_descriptor.h"

namespace sorvan::bench {

// The yardstick: a libevent loop on a thread of its own that makes the library's hand-off and socket calls, and does
// nothing else. It runs none of the library's code, or it would slow down together with what it is to measure.
class BareLoop {
 public:
  using Receiver = void (*)(std::string_view payload);

  // `receiver` is called on the loop's thread.
  BareLoop(const ip::sockaddr_t& server, Receiver receiver);
  ~BareLoop();

  BareLoop(const BareLoop&) = delete;
  BareLoop& operator=(const BareLoop&) = delete;

  // From another thread. A copy is queued, and the loop sends it as it is.
  void handOver(std::string_view datagram);

 private:
  template <void (BareLoop::*OnReadable)()>
  c_handle<event, event_free> watch(const file_descriptor& descriptor);

  void sendQueued();
  void receive();

  const ip::sockaddr_t server_;
  const socklen_t serverLength_ = server_.length();
  const Receiver receiver_;
  file_descriptor socket_;
  file_descriptor wakeUpWriter_;
  file_descriptor wakeUpReader_;
  std::atomic<bool> isWakeUpPending_ = false;
  std::mutex mutex_;
  std::deque<std::string> queue_;
  c_handle<event_base, event_base_free> base_;
  c_handle<event, event_free> wakeUpEvent_;
  c_handle<event, event_free> socketEvent_;
  std::thread thread_;
};

}  // namespace sorvan::bench
