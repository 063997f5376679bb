#pragma once

#include <string>
#include <string_view>

namespace sorvan {

// Puts a slash between the two, unless one is empty or the folder ends in a slash or a backslash.
inline std::string joinPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!folder.empty() && !name.empty() && !folder.ends_with('/') && !folder.ends_with('\\')) path += '/';
  path += name;
  return path;
}

}  // namespace sorvan
