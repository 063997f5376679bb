#include "standins/media_engine/journal.h"

#include <charconv>

#include "standins/media_engine/library.h"

namespace sorvan::standin {

int Journal::note(std::string_view operation, std::string_view arguments) {
  const int failure = Library::instance().failureOf(operation);
  const std::lock_guard lock(mutex_);
  if (calls_.size() == kKeptCalls) calls_.pop_front();
  calls_.emplace_back(operation).append("(").append(arguments).append(")");
  return failure;
}

int Journal::noteSettings(std::string_view operation, std::initializer_list<Setting> settings) {
  std::string arguments;
  for (const Setting& setting : settings) arguments += (arguments.empty() ? "" : ", ") + std::to_string(setting.value);
  if (const int failure = note(operation, arguments)) return failure;
  for (const Setting& setting : settings) store(setting.key, std::to_string(setting.value));
  return kOk;
}

std::vector<std::string> Journal::calls() const {
  const std::lock_guard lock(mutex_);
  return {calls_.begin(), calls_.end()};
}

void Journal::clearCalls() {
  const std::lock_guard lock(mutex_);
  calls_.clear();
}

void Journal::store(const std::string& key, std::string json) {
  const std::lock_guard lock(mutex_);
  values_[key] = std::move(json);
}

std::string Journal::value(std::string_view key) const {
  const std::lock_guard lock(mutex_);
  const auto found = values_.find(key);
  return found == values_.end() ? std::string() : found->second;
}

int Journal::number(std::string_view key, int fallback) const {
  const std::string json = value(key);
  int parsed = fallback;
  std::from_chars(json.data(), json.data() + json.size(), parsed);
  return parsed;
}

bool Journal::flag(std::string_view key, bool fallback) const {
  const std::string json = value(key);
  return json.empty() ? fallback : json == "true";
}

}  // namespace sorvan::standin
