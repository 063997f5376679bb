#pragma once

#include "commons/platform/file_descriptor.h"

namespace sorvan {

// Collects the system's notices of changed links, addresses and default routes, from its construction on.
class address_watch {
 public:
  address_watch();

  // False when the system refused.
  explicit operator bool() const { return static_cast<bool>(socket_); }
  // Readable while notices wait.
  int descriptor() const { return socket_.get(); }

  // Whether anything has changed since the last call. Never blocks.
  bool take_changes();

 private:
  file_descriptor socket_;
};

}  // namespace sorvan
