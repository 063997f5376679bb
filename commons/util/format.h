#pragma once

#include <string>

namespace sorvan {

// What printf would print, however long.
[[gnu::format(printf, 1, 2)]] std::string format(const char* pattern, ...);

}  // namespace sorvan
