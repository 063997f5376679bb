// Reports, the cache file and policy files are each one bare struct in Thrift's compact protocol.
#pragma once

#include <string>
#include <string_view>

namespace apache::thrift {
class TBase;
}

namespace sorvan {

// Empty on failure; a record is never less than its stop byte.
std::string encodeRecord(const apache::thrift::TBase& record);

// Reads one record from the front of untrusted bytes, and ignores what follows it. Never throws or prints, and takes
// memory and time in proportion to the bytes. After a failure `record` holds whatever had been read.
[[nodiscard]] bool decodeRecord(std::string_view bytes, apache::thrift::TBase& record);

}  // namespace sorvan
