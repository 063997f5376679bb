// The zlib format. Both functions return 0, or -kErrFailed with `out` untouched; an empty input fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvan {

inline constexpr size_t kMaxUncompressedSize = 65536;

int compress_string(std::string_view in, std::string& out);

// Fails on data that expands to more than kMaxUncompressedSize.
int uncompress_string(std::string_view in, std::string& out);

}  // namespace sorvan
