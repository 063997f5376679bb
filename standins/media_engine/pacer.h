#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace sorvan::standin {

// Gives one side of an engine its turns, one at a time: on a thread of its own, or when a test pumps.
class Pacer {
 public:
  explicit Pacer(std::function<void(uint64_t nowMs)> turn) : turn_(std::move(turn)) {}
  ~Pacer() { stop(); }

  Pacer(const Pacer&) = delete;
  Pacer& operator=(const Pacer&) = delete;

  void startThread(const char* name);
  void takeTurn(uint64_t nowMs);
  // Runs `change` while no turn is running.
  void betweenTurns(const std::function<void()>& change);
  // No turn is running or begins after this.
  void stop();

 private:
  void run();

  std::function<void(uint64_t)> turn_;
  std::mutex mutex_;
  std::condition_variable stopping_;
  bool isStopped_ = false;
  std::thread thread_;
};

}  // namespace sorvan::standin
