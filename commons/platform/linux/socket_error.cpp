#include "commons/platform/socket_error.h"

#include <system_error>

namespace sorvan {

std::string socket_error_string(int error) { return std::system_category().message(error); }

}  // namespace sorvan
