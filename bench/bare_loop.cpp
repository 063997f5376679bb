/*
 * Runs a libevent loop on its own thread that sends queued datagrams and passes received payloads
 * to a callback. handOver() fills a queue under a mutex and wakes the loop through a socket pair;
 * the loop then empties the queue to the server. The constructor starts the thread last, and the
 * destructor stops and joins it before any member goes.
 */
#include "bench/bare_loop.h"

#include <sys/socket.h>

#include <array>
#include <utility>

#include <event2/thread.h>

#include "bench/measure.h"
#include "bench/wire.h"

namespace sorvan::bench {

BareLoop::BareLoop(const ip::sockaddr_t& server, Receiver receiver)
    : server_(server), receiver_(receiver), socket_(openSocket(ip::to_address_v4("0.0.0.0", 0))) {
  std::array<int, 2> ends{};
  require(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends.data()) == 0, "no socket pair");
  wakeUpWriter_ = file_descriptor(ends[0]);
  wakeUpReader_ = file_descriptor(ends[1]);

  // Must come before event_base_new(): a base made earlier has no locks, and the destructor stops
  // this one from another thread.
  evthread_use_pthreads();
  base_.reset(event_base_new());
  require(base_ != nullptr, "cannot make a loop");
  wakeUpEvent_ = watch<&BareLoop::sendQueued>(wakeUpReader_);
  socketEvent_ = watch<&BareLoop::receive>(socket_);
  thread_ = std::thread(event_base_dispatch, base_.get());
}

BareLoop::~BareLoop() {
  event_base_loopexit(base_.get(), nullptr);
  thread_.join();
}

template <void (BareLoop::*OnReadable)()>
c_handle<event, event_free> BareLoop::watch(const file_descriptor& descriptor) {
  const auto notify = [](evutil_socket_t, short, void* loop) { (static_cast<BareLoop*>(loop)->*OnReadable)(); };
  c_handle<event, event_free> readable(event_new(base_.get(), descriptor.get(), EV_READ | EV_PERSIST, notify, this));
  require(readable && event_add(readable.get(), nullptr) == 0, "cannot watch a socket");
  return readable;
}

void BareLoop::handOver(std::string_view datagram) {
  std::string copy(datagram);
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(copy));
  }
  // A burst shares one wake-up byte: whoever turns the flag from false to true writes it.
  if (!isWakeUpPending_.exchange(true)) send(wakeUpWriter_.get(), "!", 1, MSG_NOSIGNAL);
}

void BareLoop::sendQueued() {
  char wakeUp = 0;
  recv(wakeUpReader_.get(), &wakeUp, 1, 0);
  // Cleared before the queue is emptied. The other way round, a datagram queued after the last
  // look could write no byte and stay behind.
  isWakeUpPending_ = false;
  while (true) {
    std::unique_lock lock(mutex_);
    if (queue_.empty()) return;
    const std::string datagram = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    sendto(socket_.get(), datagram.data(), datagram.size(), 0, &server_.any, serverLength_);
  }
}

void BareLoop::receive() {
  std::array<char, kLargestDatagram> bytes;
  ip::sockaddr_t from;
  socklen_t fromLength = sizeof from;
  const ssize_t size = recvfrom(socket_.get(), bytes.data(), bytes.size(), MSG_TRUNC, &from.any, &fromLength);
  // MSG_TRUNC gives the full length, so a cut datagram shows as larger than the buffer. A
  // failure's -1 is dropped too.
  if (size < std::ssize(kPayload) || size > std::ssize(bytes)) return;
  // The payload is the tail: in a datagram of 1030 bytes, it starts at offset 30.
  receiver_({bytes.data() + size - kPayload.size(), kPayload.size()});
}

}  // namespace sorvan::bench
