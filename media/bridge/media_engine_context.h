#pragma once

#include <memory>

namespace sorvan {

// The media side's place in an engine's context, for what outlives any one media engine. Nothing does at present.
class IMediaEngineContext {
 public:
  virtual ~IMediaEngineContext() = default;
};

inline std::unique_ptr<IMediaEngineContext> createMediaEngineContext() {
  return std::make_unique<IMediaEngineContext>();
}

}  // namespace sorvan
