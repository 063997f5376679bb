#include "standins/media_engine/pacer.h"

#include <pthread.h>

#include <chrono>

namespace sorvan::standin {
namespace {

constexpr std::chrono::milliseconds kTurnInterval(5);

uint64_t steadyMs() {
  const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(sinceOrigin).count();
}

}  // namespace

void Pacer::startThread(const char* name) {
  thread_ = std::thread(&Pacer::run, this);
  pthread_setname_np(thread_.native_handle(), name);
}

void Pacer::takeTurn(uint64_t nowMs) {
  const std::lock_guard lock(mutex_);
  if (!isStopped_) turn_(nowMs);
}

void Pacer::betweenTurns(const std::function<void()>& change) {
  const std::lock_guard lock(mutex_);
  change();
}

void Pacer::stop() {
  betweenTurns([this] { isStopped_ = true; });
  stopping_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Pacer::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_.wait_for(lock, kTurnInterval, [this] { return isStopped_; })) turn_(steadyMs());
}

}  // namespace sorvan::standin
