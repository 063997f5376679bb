#include "commons/platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "commons/platform/environment.h"
#include "commons/util/path.h"

namespace sorvan {
namespace {

constexpr std::string_view kMakerFolder = "Sorvan";

std::string home_directory() {
  if (std::string home = get_environment_variable("HOME").value_or(""); !home.empty()) return home;

  constexpr size_t kRoomForAnAccount = 16384;
  std::vector<char> texts(kRoomForAnAccount);
  passwd account{};
  passwd* found = nullptr;
  getpwuid_r(geteuid(), &account, texts.data(), texts.size(), &found);
  return found != nullptr ? found->pw_dir : "";
}

std::string data_home() {
  // By the XDG convention a relative path counts as none.
  if (std::string given = get_environment_variable("XDG_DATA_HOME").value_or(""); given.starts_with('/')) return given;
  const std::string home = home_directory();
  return home.empty() ? "" : joinPath(home, ".local/share");
}

std::string executable_name() {
  std::error_code ignored;
  std::string name = std::filesystem::read_symlink("/proc/self/exe", ignored).filename();
  // The kernel's mark on a program that was upgraded while it ran.
  constexpr std::string_view kReplaced = " (deleted)";
  if (name.ends_with(kReplaced)) name.resize(name.size() - kReplaced.size());
  return name;
}

void create_private_folders(const std::filesystem::path& folder) {
  std::filesystem::path reached;
  for (const auto& step : folder) mkdir((reached /= step).c_str(), S_IRWXU);
}

}  // namespace

std::string get_current_directory() {
  std::error_code ignored;
  return std::filesystem::current_path(ignored);
}

std::string get_app_data_directory() {
  const std::string base = data_home();
  const std::string name = executable_name();
  if (base.empty() || name.empty()) return {};

  std::string folder = joinPath(joinPath(base, kMakerFolder), name);
  create_private_folders(folder);
  return folder;
}

}  // namespace sorvan
