#pragma once

#include <set>

namespace sorvan::sigslot {

class has_slots;

// What a receiver knows of a signal.
class signal_base {
 public:
  // Drops the receiver's connections, and leaves the receiver's own books to it.
  virtual void slot_disconnect(const has_slots* receiver) = 0;

 protected:
  ~signal_base() = default;
};

// The base of whatever connects to signals: its connections end with it.
class has_slots {
 public:
  has_slots() = default;
  virtual ~has_slots() { disconnect_all(); }

  has_slots(const has_slots&) = delete;
  has_slots& operator=(const has_slots&) = delete;

  void disconnect_all() {
    while (!senders_.empty()) senders_.extract(senders_.begin()).value()->slot_disconnect(this);
  }

 private:
  template <class...>
  friend class signal;

  void signal_connect(signal_base* sender) { senders_.insert(sender); }
  void signal_disconnect(signal_base* sender) { senders_.erase(sender); }

  std::set<signal_base*> senders_;
};

}  // namespace sorvan::sigslot
