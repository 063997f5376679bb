#pragma once

#include <cstdint>
#include <memory>

#include "standins/media_engine/control.h"

namespace sorvan::test {

// While one of these lives, new engines of the stand-in media library run on the manual clock: their media flows
// during advance(), on the test's thread. The last one to go undoes whatever a test has done to the library.
class MediaPump {
 public:
  // The first of those that live decides how often the library gets a turn.
  explicit MediaPump(uint64_t periodMs = 20);

 private:
  class Clockwork;
  std::shared_ptr<Clockwork> clockwork_;
};

// The stand-in media library, in a program that is linked against it.
standin::LibraryControl& mediaLibrary();

}  // namespace sorvan::test
