// Between JSON values and the types that parameters have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sorvan/json_fwd.h"

namespace sorvan {

// False, with `out` untouched, when the value is of another JSON type.
bool fromJson(const JsonWrapper& json, bool& out);
bool fromJson(const JsonWrapper& json, int32_t& out);
// Keeps the low 16 bits.
bool fromJson(const JsonWrapper& json, uint16_t& out);
bool fromJson(const JsonWrapper& json, uint32_t& out);
bool fromJson(const JsonWrapper& json, std::string& out);
// Copies a value of any type.
bool fromJson(const JsonWrapper& json, JsonWrapper& out);
// Appends the strings of an array to what `out` holds, and skips its other elements.
bool fromJson(const JsonWrapper& json, std::vector<std::string>& out);

JsonWrapper toJson(bool value);
JsonWrapper toJson(int32_t value);
JsonWrapper toJson(uint32_t value);
JsonWrapper toJson(const std::string& value);
JsonWrapper toJson(const JsonWrapper& value);
JsonWrapper toJson(const std::vector<std::string>& value);

}  // namespace sorvan
