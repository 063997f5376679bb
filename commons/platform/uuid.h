#pragma once

#include <string>

namespace sorvan {

// A random UUID as 32 upper-case hexadecimal digits; empty when the system gives no random bytes.
std::string generate_uuid();

}  // namespace sorvan
