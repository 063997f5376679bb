#pragma once

#include <string>

#include "sorvan/json_fwd.h"

namespace sorvan {

// Serves one key, or a family of keys, for the ParameterRegistry.
class IRtcParameter {
 public:
  // 0 when the value was taken. `value` is only lent.
  virtual int set(const std::string& key, const JsonWrapper& value) = 0;
  // 0 when `out` holds the value. `args` may be null.
  virtual int get(const std::string& key, const char* args, JsonWrapper& out) = 0;

 protected:
  ~IRtcParameter() = default;
};

}  // namespace sorvan
