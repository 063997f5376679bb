#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "commons/lifetime/callback.h"
#include "commons/lifetime/lifetime.h"
#include "commons/signal/has_slots.h"

namespace sorvan::sigslot {

// Calls its receivers in the order in which they connected, on one thread and without a lock. During an emission a
// slot may connect, disconnect or destroy any receiver, emit again, or destroy the signal.
template <class... Args>
class signal : private signal_base {
 public:
  signal() = default;
  virtual ~signal() { disconnect_all(); }

  signal(const signal&) = delete;
  signal& operator=(const signal&) = delete;

  void connect(has_slots* receiver, std::function<void(Args...)> slot) {
    connections_.push_back({next_id_++, receiver, callback<void(Args...)>(std::move(slot))});
    receiver->signal_connect(this);
  }

  template <std::derived_from<has_slots> Receiver, class Member>
  requires std::is_member_function_pointer_v<Member>
  void connect(Receiver* receiver, Member member) {
    connect(receiver, [receiver, member](Args... args) { (receiver->*member)(args...); });
  }

  void disconnect(has_slots* receiver) {
    receiver->signal_disconnect(this);
    slot_disconnect(receiver);
  }

  void disconnect_all() {
    for (const auto& ended : std::exchange(connections_, {})) ended.receiver->signal_disconnect(this);
  }

  size_t connection_count() const { return connections_.size(); }

  void emit(Args... args) {
    const auto self = lifetime_.watch();
    // A slot may change the list at will, so the walk keeps its place by id.
    for (auto next = connections_.begin(); next != connections_.end();) {
      const uint64_t id = next->id;
      const bool is_last = next + 1 == connections_.end();
      next->slot(args...);
      if (is_last || self.expired()) return;
      next = std::find_if(connections_.begin(), connections_.end(), [id](const auto& each) { return each.id > id; });
    }
  }

 private:
  struct connection {
    uint64_t id;
    has_slots* receiver;
    callback<void(Args...)> slot;
  };

  void slot_disconnect(const has_slots* receiver) override {
    std::erase_if(connections_, [receiver](const connection& each) { return each.receiver == receiver; });
  }

  std::vector<connection> connections_;
  uint64_t next_id_ = 0;
  lifetime lifetime_;
};

}  // namespace sorvan::sigslot
