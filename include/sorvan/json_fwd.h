#pragma once

namespace sorvan {
namespace cjson {

/// Defined in "sorvan/json_wrapper.h", the only public header that needs cJSON.
class JsonWrapper;

}  // namespace cjson

using cjson::JsonWrapper;

}  // namespace sorvan
