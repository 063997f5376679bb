#pragma once

#include <string>
#include <string_view>

namespace sorvan::test {

// An empty folder of the test's own, removed with all that is in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();

  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string path(std::string_view name) const;

  bool contains(std::string_view name) const;
  // Empty when there is no such file.
  std::string read(std::string_view name) const;
  void write(std::string_view name, std::string_view bytes) const;

 private:
  std::string path_;
};

}  // namespace sorvan::test
