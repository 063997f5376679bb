/*
 * Makes a uniquely named folder under the system's temporary directory, reads and writes files in
 * it as raw bytes, and deletes it at the end.
 */
#include "tests/support/temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commons/util/path.h"

namespace sorvan::test {

TempFolder::TempFolder() : path_(std::filesystem::temp_directory_path() / "sorvan-test-XXXXXX") {
  // mkdtemp() writes the real name over the X's in path_.
  if (mkdtemp(path_.data()) == nullptr) throw std::system_error(errno, std::system_category(), path_);
}

TempFolder::~TempFolder() {
  // A destructor must not throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::path(std::string_view name) const { return joinPath(path_, name); }

bool TempFolder::contains(std::string_view name) const { return std::filesystem::exists(path(name)); }

std::string TempFolder::read(std::string_view name) const {
  std::ostringstream bytes;
  bytes << std::ifstream(path(name), std::ios::binary).rdbuf();
  return bytes.str();
}

void TempFolder::write(std::string_view name, std::string_view bytes) const {
  std::ofstream file;
  // Set before open(), so that a failure to open throws too.
  file.exceptions(std::ios::failbit | std::ios::badbit);
  file.open(path(name), std::ios::binary);
  file << bytes << std::flush;
}

}  // namespace sorvan::test
