#include "commons/platform/system_info.h"

#include <sys/utsname.h>

#include <cstdio>

#include "commons/platform/files.h"
#include "commons/util/format.h"

namespace sorvan {
namespace {

std::string firmware_text(const std::string& name) {
  constexpr size_t kMaxLength = 255;
  std::string text = read_file_start("/sys/class/dmi/id/" + name, kMaxLength).value_or("");
  text.erase(text.find_last_not_of(" \n") + 1);
  return text;
}

utsname kernel() {
  utsname names{};
  uname(&names);
  return names;
}

}  // namespace

std::string get_device_model() {
  const std::string vendor = firmware_text("sys_vendor");
  const std::string model = firmware_text("product_name");
  if (vendor.empty() && model.empty()) return {};
  return vendor + '/' + model + '/' + kernel().machine;
}

std::string get_os_version_string() {
  int major = 0;
  int minor = 0;
  int patch = 0;
  sscanf(kernel().release, "%d.%d.%d", &major, &minor, &patch);

  const std::string device = get_device_model();
  return format("%s%sLinux %d.%d.%d", device.c_str(), device.empty() ? "" : "/", major, minor, patch);
}

}  // namespace sorvan
