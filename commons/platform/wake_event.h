#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "commons/platform/file_descriptor.h"

namespace sorvan {

// Lets any thread wake one that sleeps on descriptors. A signal is kept until a wait takes it.
class wake_event {
 public:
  enum class Cause { signal, descriptor, timeout };

  wake_event();

  // False when the system had no room for it.
  explicit operator bool() const { return static_cast<bool>(counter_); }

  void signal();

  // Sleeps until the signal comes, a descriptor has data or an error, or the time is up. A wait that the system cuts
  // short counts as timed out.
  Cause wait(const std::vector<int>& descriptors, std::optional<uint64_t> timeout_ms);

 private:
  file_descriptor counter_;
};

}  // namespace sorvan
