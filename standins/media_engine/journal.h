#pragma once

#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sorvan::standin {

// What an engine was told: its latest calls, and the JSON text of each setting. For any thread.
class Journal {
 public:
  struct Setting {
    const char* key;
    int value;
  };

  // Notes a call. The result is 0, or the failure that a test wants of this operation.
  int note(std::string_view operation, std::string_view arguments = {});
  // Notes a call whose arguments are settings, and stores them unless it is to fail.
  int noteSettings(std::string_view operation, std::initializer_list<Setting> settings);

  std::vector<std::string> calls() const;
  void clearCalls();

  void store(const std::string& key, std::string json);
  // Empty for a key that was never stored.
  std::string value(std::string_view key) const;
  int number(std::string_view key, int fallback) const;
  bool flag(std::string_view key, bool fallback) const;

 private:
  static constexpr size_t kKeptCalls = 1000;

  mutable std::mutex mutex_;
  std::deque<std::string> calls_;
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace sorvan::standin
