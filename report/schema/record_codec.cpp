#include "report/schema/record_codec.h"

#include <algorithm>
#include <exception>
#include <memory>

#include <thrift/TBase.h>
#include <thrift/protocol/TCompactProtocol.h>
#include <thrift/transport/TBufferTransports.h>

namespace sorvan {
namespace {

using apache::thrift::transport::TMemoryBuffer;
using CompactProtocol = apache::thrift::protocol::TCompactProtocolT<TMemoryBuffer>;

// All far beyond any real record.
constexpr size_t kMaxStringSize = 1 << 20;
constexpr size_t kMaxContainerSize = 1 << 16;
constexpr int kMaxDepth = 16;

}  // namespace

std::string encodeRecord(const apache::thrift::TBase& record) {
  try {
    const auto buffer = std::make_shared<TMemoryBuffer>();
    CompactProtocol protocol(buffer);
    record.write(&protocol);
    return buffer->getBufferAsString();
  } catch (const std::exception&) {
    return {};
  }
}

bool decodeRecord(std::string_view bytes, apache::thrift::TBase& record) {
  if (bytes.empty()) return false;
  // Thrift allocates for a size before it reads the elements, so no size may claim more than there are bytes.
  const auto limit = [&](size_t most) { return static_cast<int32_t>(std::min(most, bytes.size())); };
  try {
    // An observing buffer only reads.
    auto* data = reinterpret_cast<uint8_t*>(const_cast<char*>(bytes.data()));
    const auto buffer = std::make_shared<TMemoryBuffer>(data, bytes.size(), TMemoryBuffer::OBSERVE);
    buffer->getConfiguration()->setRecursionLimit(kMaxDepth);
    CompactProtocol protocol(buffer, limit(kMaxStringSize), limit(kMaxContainerSize));
    record.read(&protocol);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace sorvan
