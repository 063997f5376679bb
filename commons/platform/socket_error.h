#pragma once

#include <string>

namespace sorvan {

// The system's text for an errno value.
std::string socket_error_string(int error);

}  // namespace sorvan
