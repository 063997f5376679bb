#include "commons/compression/compression.h"

#include <zlib.h>

#include "sorvan/error_code.h"

namespace sorvan {
namespace {

int convert(decltype(compress) codec, std::string_view in, size_t capacity, std::string& out) {
  if (in.empty()) return -kErrFailed;
  std::string buffer(capacity, '\0');
  uLongf size = capacity;
  if (codec(reinterpret_cast<Bytef*>(buffer.data()), &size, reinterpret_cast<const Bytef*>(in.data()), in.size()) !=
      Z_OK) {
    return -kErrFailed;
  }
  out.assign(buffer, 0, size);
  return kOk;
}

}  // namespace

int compress_string(std::string_view in, std::string& out) {
  return convert(compress, in, compressBound(in.size()), out);
}

int uncompress_string(std::string_view in, std::string& out) {
  return convert(uncompress, in, kMaxUncompressedSize, out);
}

}  // namespace sorvan
