#pragma once

#include <cstdint>

namespace sorvan {

// A sender counts his packets afresh in each call, and one whose quit was lost may be back before he is missed; a muted
// stream's numbers may come round. No straggler arrives this long after its stream's numbering last moved on, so a
// packet that seems old by then begins a new numbering.
inline constexpr uint64_t kStaleNumberingMs = 10000;

}  // namespace sorvan
