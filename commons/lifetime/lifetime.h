#pragma once

#include <memory>

namespace sorvan {

// Tells a member function whether the callback that it just made destroyed its object. Hold one as a member:
//
//   const auto self = lifetime_.watch();
//   listener_.on_packet(...);
//   if (self.expired()) return;
class lifetime {
 public:
  using watcher = std::weak_ptr<const void>;

  lifetime() = default;
  lifetime(const lifetime&) = delete;
  lifetime& operator=(const lifetime&) = delete;

  [[nodiscard]] watcher watch() const { return token_; }

 private:
  std::shared_ptr<const void> token_ = std::make_shared<char>();
};

}  // namespace sorvan
