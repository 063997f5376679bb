#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace sorvan {

// Owns an object that any number of threads use, and gives it up only when the last of them has left. No lock is held
// while they are inside, so a user may wait, or enter a second time.
template <class T>
class Gate {
 public:
  // Keeps the object in being. False when the gate was closed.
  class Pass {
   public:
    explicit Pass(Gate& gate) : gate_(gate), object_(gate.admit()) {}
    ~Pass() {
      if (object_ != nullptr) gate_.dismiss();
    }

    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    explicit operator bool() const { return object_ != nullptr; }
    T& operator*() const { return *object_; }
    T* operator->() const { return object_; }

   private:
    Gate& gate_;
    T* object_;
  };

  Pass enter() { return Pass(*this); }

  void open(std::unique_ptr<T> object) {
    const std::lock_guard lock(mutex_);
    object_ = std::move(object);
  }

  // Turns newcomers away and waits for those inside. Null when the gate was not open.
  std::unique_ptr<T> close() {
    std::unique_lock lock(mutex_);
    auto object = std::move(object_);
    emptied_.wait(lock, [this] { return inside_ == 0; });
    return object;
  }

 private:
  T* admit() {
    const std::lock_guard lock(mutex_);
    if (object_) ++inside_;
    return object_.get();
  }

  // Notifies under the lock: whoever waits may destroy the gate as soon as it has the lock.
  void dismiss() {
    const std::lock_guard lock(mutex_);
    if (--inside_ == 0) emptied_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable emptied_;
  std::unique_ptr<T> object_;
  int inside_ = 0;
};

}  // namespace sorvan
