#pragma once

#include <optional>
#include <string>

namespace sorvan {

// Nothing when the variable is not set, or when the process has more rights than whoever set its environment.
std::optional<std::string> get_environment_variable(const char* name);

}  // namespace sorvan
