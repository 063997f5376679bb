#pragma once

#include <string>

namespace sorvan {

// Empty when it cannot be determined.
std::string get_current_directory();

// This user's folder for this executable, created when missing; empty when it cannot be determined. A folder that
// cannot be created is still returned, and whoever opens a file in it meets the failure.
std::string get_app_data_directory();

}  // namespace sorvan
