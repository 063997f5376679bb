#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace sorvan {

template <class Signature>
class callback;

// A stored function that may destroy or replace itself, or its holder, while it runs: its captures live until the
// call returns. Calling an empty one does nothing.
template <class... Args>
class callback<void(Args...)> {
 public:
  using function = std::function<void(Args...)>;

  callback() = default;
  explicit callback(function fn) : fn_(fn ? std::make_shared<const function>(std::move(fn)) : nullptr) {}

  explicit operator bool() const { return fn_ != nullptr; }

  void operator()(Args... args) const {
    if (const auto pinned = fn_) (*pinned)(std::forward<Args>(args)...);
  }

 private:
  std::shared_ptr<const function> fn_;
};

}  // namespace sorvan
