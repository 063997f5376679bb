/*
 * Swaps one environment variable for the length of a scope: the constructor saves the earlier
 * value before it sets the new one, and the destructor puts it back.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include "commons/platform/environment.h"

namespace sorvan::test {

// Sets an environment variable, or removes it, while it lives.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::optional<std::string>& value)
      : name_(name), before_(get_environment_variable(name)) {
    set(value);
  }
  ~ScopedVariable() { set(before_); }

  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void set(const std::optional<std::string>& value) const {
    // Without a value the variable is removed, not set to empty.
    value ? setenv(name_.c_str(), value->c_str(), /*replace=*/1) : unsetenv(name_.c_str());
  }

  std::string name_;
  std::optional<std::string> before_;
};

}  // namespace sorvan::test
