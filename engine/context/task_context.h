#pragma once

#include <cstdint>

namespace sorvan {

class EngineContext;

// State that an engine context owns on behalf of one activity. It holds at most one of each type.
class ITaskContext {
 public:
  virtual ~ITaskContext() = default;

  virtual int32_t typeId() const = 0;
};

template <int32_t TypeId>
class TaskContextBase : public ITaskContext {
 public:
  static constexpr int32_t kTypeId = TypeId;

  explicit TaskContextBase(EngineContext& context) : context_(context) {}

  int32_t typeId() const final { return kTypeId; }
  EngineContext& context() const { return context_; }

 private:
  EngineContext& context_;
};

}  // namespace sorvan
