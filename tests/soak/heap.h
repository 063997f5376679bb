#pragma once

#include <cstdint>

namespace sorvan::test {

// The bytes that the process has allocated and not freed: on any thread, and in the C libraries too.
int64_t heapInUse();

}  // namespace sorvan::test
