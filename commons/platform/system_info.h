#pragma once

#include <string>

namespace sorvan {

// "<vendor>/<model>/<machine>"; empty when the firmware names neither vendor nor model.
std::string get_device_model();

// As in "Linux 6.1.0", behind the device model and a slash when there is one.
std::string get_os_version_string();

}  // namespace sorvan
