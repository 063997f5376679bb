#include "commons/compression/zip_archive.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include "commons/lifetime/c_handle.h"
#include "commons/platform/files.h"
#include "commons/time/clock.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr int kIgnoreCase = 2;
constexpr size_t kChunkSize = 16384;
constexpr size_t kMaxEntrySize = std::numeric_limits<uint32_t>::max() - 1;
constexpr size_t kMaxEntryNameLength = std::numeric_limits<uint16_t>::max();

using file_handle = c_handle<FILE, std::fclose>;
using zip_reader = c_handle<void, unzClose>;

int to_result(bool succeeded) { return succeeded ? kOk : -kErrFailed; }

// Minizip's own way to open a file would let a child process inherit it.
zlib_filefunc64_def close_on_exec_io() {
  zlib_filefunc64_def io{};
  fill_fopen64_filefunc(&io);
  io.zopen64_file = [](void*, const void* path, int mode) -> void* {
    const char* write_mode = (mode & ZLIB_FILEFUNC_MODE_CREATE) != 0 ? "wbe" : "r+be";
    return std::fopen(static_cast<const char*>(path), (mode & ZLIB_FILEFUNC_MODE_WRITE) != 0 ? write_mode : "rbe");
  };
  return io;
}

zip_reader open_for_reading(const std::string& archive_path) {
  auto io = close_on_exec_io();
  return zip_reader(unzOpen2_64(archive_path.c_str(), &io));
}

zipFile open_for_adding(const std::string& archive_path) {
  std::error_code error;
  const bool exists = std::filesystem::exists(archive_path, error);
  // Minizip would write into a file that is no archive.
  if (error || (exists && !open_for_reading(archive_path))) return nullptr;
  auto io = close_on_exec_io();
  return zipOpen2_64(archive_path.c_str(), exists ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE, nullptr, &io);
}

zip_fileinfo dated_now() {
  const auto now = static_cast<time_t>(now_seconds());
  tm local{};
  localtime_r(&now, &local);
  zip_fileinfo info{};
  info.tmz_date.tm_year = local.tm_year;
  info.tmz_date.tm_mon = local.tm_mon;
  info.tmz_date.tm_mday = local.tm_mday;
  info.tmz_date.tm_hour = local.tm_hour;
  info.tmz_date.tm_min = local.tm_min;
  info.tmz_date.tm_sec = local.tm_sec;
  return info;
}

bool write_entry(zipFile archive, const std::string& name, std::string_view data) {
  const zip_fileinfo info = dated_now();
  return zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_BEST_COMPRESSION) == ZIP_OK &&
         zipWriteInFileInZip(archive, data.data(), data.size()) == ZIP_OK && zipCloseFileInZip(archive) == ZIP_OK;
}

std::optional<std::string> read_entry(unzFile archive, const std::string& name) {
  if (unzLocateFile(archive, name.c_str(), kIgnoreCase) != UNZ_OK || unzOpenCurrentFile(archive) != UNZ_OK) return {};
  std::string bytes;
  std::array<char, kChunkSize> chunk;
  int count = 0;
  while ((count = unzReadCurrentFile(archive, chunk.data(), chunk.size())) > 0) bytes.append(chunk.data(), count);
  // Closing compares the checksum, but only of an entry that was read to its declared end.
  if (count < 0 || unzeof(archive) != 1 || unzCloseCurrentFile(archive) != UNZ_OK) return {};
  return bytes;
}

// Empty on failure.
std::string read_file(const std::string& path) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kMaxEntrySize) return {};
  std::string bytes = read_file_start(path, size).value_or("");
  if (bytes.size() != size) return {};
  return bytes;
}

bool write_file(const std::string& path, std::string_view bytes) {
  file_handle file(std::fopen(path.c_str(), "wbe"));
  return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
         std::fclose(file.release()) == 0;
}

}  // namespace

int zip_add_buffer(const std::string& archive_path, const std::string& entry_name, std::string_view data) {
  if (archive_path.empty() || entry_name.empty() || data.empty()) return -kErrFailed;
  if (entry_name.size() > kMaxEntryNameLength || data.size() > kMaxEntrySize) return -kErrFailed;
  zipFile archive = open_for_adding(archive_path);
  if (archive == nullptr) return -kErrFailed;
  const bool written = write_entry(archive, entry_name, data);
  return to_result(zipClose(archive, nullptr) == ZIP_OK && written);
}

int zip_add_buffer(const std::string& archive_path, const std::string& entry_name, const void* data, size_t length) {
  if (data == nullptr) return -kErrFailed;
  return zip_add_buffer(archive_path, entry_name, {static_cast<const char*>(data), length});
}

int zip_add_file(const std::string& archive_path, const std::string& entry_name, const std::string& file_path) {
  return zip_add_buffer(archive_path, entry_name, read_file(file_path));
}

int zip_extract_to_string(const std::string& archive_path, const std::string& entry_name, std::string& out) {
  const zip_reader archive = open_for_reading(archive_path);
  if (!archive || entry_name.empty()) return -kErrFailed;
  auto bytes = read_entry(archive.get(), entry_name);
  if (!bytes) return -kErrFailed;
  out = std::move(*bytes);
  return kOk;
}

int zip_extract_to_file(const std::string& archive_path, const std::string& entry_name) {
  std::string bytes;
  return to_result(zip_extract_to_string(archive_path, entry_name, bytes) == kOk && write_file(entry_name, bytes));
}

}  // namespace sorvan
