#include "standins/media_engine/library.h"

#include <utility>

#include "standins/media_engine/engine.h"

namespace sorvan::standin {

Library& Library::instance() {
  static auto& library = *new Library;
  return library;
}

IChatEngine* Library::createEngine(const char* profile) {
  if (failureOf("createChatEngine") != kOk) return nullptr;
  const std::lock_guard lock(mutex_);
  return engines_.emplace_back(std::make_shared<Engine>(profile, usesThreads_)).get();
}

void Library::forget(const Engine& engine) {
  const auto keptUntilUnlocked = engines();
  const std::lock_guard lock(mutex_);
  std::erase_if(engines_, [&](const auto& each) { return each.get() == &engine; });
}

int Library::failureOf(std::string_view operation) const {
  const std::lock_guard lock(mutex_);
  const auto found = failures_.find(operation);
  return found == failures_.end() ? kOk : found->second;
}

void Library::announceWork() const {
  std::unique_lock lock(mutex_);
  const auto onBusy = onBusy_;
  lock.unlock();
  if (onBusy) onBusy();
}

void Library::runWithoutThreads(std::function<void()> onBusy) {
  const std::lock_guard lock(mutex_);
  usesThreads_ = false;
  onBusy_ = std::move(onBusy);
}

bool Library::pump(uint64_t nowMs) {
  bool isBusy = false;
  for (const auto& engine : engines()) isBusy |= engine->pump(nowMs);
  return isBusy;
}

std::shared_ptr<EngineControl> Library::lastEngine() const {
  const std::lock_guard lock(mutex_);
  return engines_.empty() ? nullptr : engines_.back();
}

void Library::fail(const std::string& operation, int result) {
  const std::lock_guard lock(mutex_);
  failures_[operation] = result;
}

void Library::reset() {
  journal_.clearCalls();
  deviceProfile_ = nullptr;
  const std::lock_guard lock(mutex_);
  failures_.clear();
  onBusy_ = nullptr;
  usesThreads_ = true;
}

std::vector<std::shared_ptr<Engine>> Library::engines() const {
  const std::lock_guard lock(mutex_);
  return engines_;
}

}  // namespace sorvan::standin
