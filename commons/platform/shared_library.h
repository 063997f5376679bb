#pragma once

#include <memory>
#include <string>

namespace sorvan {

// A library loaded at run time. Nothing of it may be in use when the last of its holders goes.
class shared_library {
 public:
  shared_library() = default;
  // A name without a folder is looked for where the system keeps libraries.
  explicit shared_library(const std::string& path);

  explicit operator bool() const { return handle_ != nullptr; }
  // Why it did not load.
  const std::string& error() const { return error_; }

  // Null when the library did not load or exports no such function.
  template <class Function>
  Function* find(const char* name) const {
    return reinterpret_cast<Function*>(find_symbol(name));
  }

 private:
  struct unloader {
    void operator()(void* handle) const;
  };

  void* find_symbol(const char* name) const;

  std::unique_ptr<void, unloader> handle_;
  std::string error_;
};

// The absolute folder of the library, or program, that this code is linked into; empty when it cannot be determined.
std::string get_module_directory();

}  // namespace sorvan
