#pragma once

namespace sorvan {

constexpr bool is_null_or_empty(const char* text) { return text == nullptr || *text == '\0'; }
constexpr const char* or_empty(const char* text) { return text != nullptr ? text : ""; }

constexpr const char* bool_text(bool value) { return value ? "true" : "false"; }

}  // namespace sorvan
