// Entries of zip files. Every function returns 0, or -kErrFailed; an empty argument, or empty data to add, fails.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvan {

// These create the archive when there is none.
int zip_add_buffer(const std::string& archive_path, const std::string& entry_name, std::string_view data);
int zip_add_buffer(const std::string& archive_path, const std::string& entry_name, const void* data, size_t length);
int zip_add_file(const std::string& archive_path, const std::string& entry_name, const std::string& file_path);

// Names match without regard to case. A failure leaves `out` untouched.
int zip_extract_to_string(const std::string& archive_path, const std::string& entry_name, std::string& out);

// Writes the entry to the file whose path is `entry_name`.
int zip_extract_to_file(const std::string& archive_path, const std::string& entry_name);

}  // namespace sorvan
