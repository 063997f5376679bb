#pragma once

#include <string>

namespace sorvan {

// Lends a payload to a packet's field for the length of a scope, without copying it.
class string_swap_guard {
 public:
  string_swap_guard(std::string& field, std::string& payload) : field_(field), payload_(payload) {
    field_.swap(payload_);
  }
  ~string_swap_guard() { field_.swap(payload_); }

  string_swap_guard(const string_swap_guard&) = delete;
  string_swap_guard& operator=(const string_swap_guard&) = delete;

 private:
  std::string& field_;
  std::string& payload_;
};

}  // namespace sorvan
