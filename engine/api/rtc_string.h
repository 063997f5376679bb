#pragma once

#include <string>
#include <utility>

#include "sorvan/istring.h"

namespace sorvan {

class RtcString final : public IString {
 public:
  explicit RtcString(std::string text) : text_(std::move(text)) {}

  // Fills an out-parameter of the application, releasing the string that it held.
  static void store(std::string text, IString*& out) {
    if (IString* previous = std::exchange(out, new RtcString(std::move(text)))) previous->release();
  }

  bool empty() const override { return text_.empty(); }
  const char* c_str() const override { return text_.c_str(); }
  const char* data() const override { return text_.c_str(); }
  size_t length() const override { return text_.length(); }
  void release() override { delete this; }

 private:
  std::string text_;
};

// Receives an IString for the library's own use.
class ScopedString {
 public:
  ScopedString() = default;
  ~ScopedString() {
    if (string_ != nullptr) string_->release();
  }

  ScopedString(const ScopedString&) = delete;
  ScopedString& operator=(const ScopedString&) = delete;

  IString** out() { return &string_; }
  // Empty until one was received.
  const char* c_str() const { return string_ != nullptr ? string_->c_str() : ""; }

 private:
  IString* string_ = nullptr;
};

}  // namespace sorvan
