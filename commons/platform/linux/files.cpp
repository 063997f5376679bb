#include "commons/platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "commons/platform/file_descriptor.h"

namespace sorvan {
namespace {

constexpr size_t kChunkSize = 4096;

bool write_all(const file_descriptor& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = TEMP_FAILURE_RETRY(write(file.get(), bytes.data(), bytes.size()));
    if (written <= 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::optional<std::string> read_file_start(const std::string& path, size_t max_size) {
  const file_descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::nullopt;

  std::string bytes;
  while (bytes.size() < max_size) {
    char chunk[kChunkSize];
    const ssize_t count = TEMP_FAILURE_RETRY(read(file.get(), chunk, std::min(sizeof chunk, max_size - bytes.size())));
    if (count < 0) return std::nullopt;
    if (count == 0) break;
    bytes.append(chunk, count);
  }
  return bytes;
}

bool replace_file(const std::string& path, std::string_view bytes) {
  // A name of its own, since several engines may share one folder.
  std::string draft = path + ".XXXXXX";
  const file_descriptor file(mkostemp(draft.data(), O_CLOEXEC));
  if (!file) return false;

  const bool replaced = write_all(file, bytes) && std::rename(draft.c_str(), path.c_str()) == 0;
  if (!replaced) unlink(draft.c_str());
  return replaced;
}

}  // namespace sorvan
