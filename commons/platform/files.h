#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sorvan {

// At most the first `max_size` bytes of a file. Nothing when it cannot be read, and errno tells why.
std::optional<std::string> read_file_start(const std::string& path, size_t max_size);

// Writes a file beside `path` that only its owner may read, and renames it into place: a reader sees all the old bytes
// or all the new ones, and a failure leaves the old. It does not wait for the disk.
bool replace_file(const std::string& path, std::string_view bytes);

}  // namespace sorvan
