#include "commons/platform/shared_library.h"

#include <dlfcn.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "commons/lifetime/c_handle.h"

namespace sorvan {

// An empty path would open the host program itself.
shared_library::shared_library(const std::string& path)
    : handle_(path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
  if (handle_) return;
  const char* reason = dlerror();  // NOLINT(concurrency-mt-unsafe): the C library keeps one for each thread.
  if (reason != nullptr) error_ = reason;
}

void shared_library::unloader::operator()(void* handle) const { dlclose(handle); }

void* shared_library::find_symbol(const char* name) const { return handle_ ? dlsym(handle_.get(), name) : nullptr; }

// The loader remembers only the path that it was given, which may be relative to a folder that the host has since
// left. The kernel knows where the file is.
std::string get_module_directory() {
  const auto here = reinterpret_cast<uintptr_t>(&get_module_directory);
  const c_handle<FILE, fclose> mappings(fopen("/proc/self/maps", "re"));
  std::vector<char> line(2 * FILENAME_MAX);
  while (mappings && fgets(line.data(), line.size(), mappings.get()) != nullptr) {
    uintptr_t begin = 0;
    uintptr_t end = 0;
    if (sscanf(line.data(), "%" SCNxPTR "-%" SCNxPTR, &begin, &end) != 2 || here < begin || here >= end) continue;

    const std::string_view text = line.data();
    const size_t path = text.find('/');
    if (path != std::string_view::npos) return std::filesystem::path(text.substr(path)).parent_path();
  }
  return {};
}

}  // namespace sorvan
