#pragma once

#include <array>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace sorvan::standin {

// Two loudspeakers, two microphones and two cameras, and which of each is chosen. Both operations give nothing for a
// key that is not about them.
class Devices {
 public:
  static constexpr size_t kKinds = 3;

  // The result of choosing one.
  std::optional<int> set(std::string_view key, std::string_view json);
  std::optional<std::string> get(std::string_view key, std::string_view arguments) const;

 private:
  std::array<std::atomic<size_t>, kKinds> chosen_{};
};

}  // namespace sorvan::standin
