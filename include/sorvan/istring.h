#pragma once

#include <cstddef>

namespace sorvan {

/// A read-only text that the engine hands to the application, which owns it and ends it with release().
///
/// An operation that produces one takes the address of a pointer that is null or holds an IString. On success it
/// releases what was there and stores the new text; on failure it leaves the pointer alone.
class IString {
 public:
  virtual bool empty() const = 0;
  /// The text with its terminator, valid until release().
  virtual const char* c_str() const = 0;
  /// The same as c_str().
  virtual const char* data() const = 0;
  /// In bytes, without the terminator.
  virtual size_t length() const = 0;
  virtual void release() = 0;

 protected:
  ~IString() = default;
};

}  // namespace sorvan
