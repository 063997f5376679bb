#include "commons/platform/environment.h"

#include <cstdlib>

namespace sorvan {

std::optional<std::string> get_environment_variable(const char* name) {
  const char* value = secure_getenv(name);
  if (value == nullptr) return std::nullopt;
  return value;
}

}  // namespace sorvan
