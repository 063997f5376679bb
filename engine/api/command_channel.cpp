#include "engine/api/command_channel.h"

#include "engine/context/engine_context.h"
#include "engine/context/loop_priorities.h"

namespace sorvan {
namespace {

async_call_queue::handler dispatchTo(const RtcEngineController& controller) {
  return [&controller](const std::string& command) { controller.dispatcher().dispatch(command); };
}

}  // namespace

CommandChannel::CommandChannel(EngineContext& context)
    : controller_(context),
      apiQueue_(context.eventEngine().base(), dispatchTo(controller_)),
      vendorQueue_(context.eventEngine().base(), dispatchTo(controller_)) {
  controller_.setApiQueue(apiQueue_);
  apiQueue_.set_priority(kCommandPriority);
  vendorQueue_.set_priority(kVendorMessagePriority);
}

void CommandChannel::closeVendorQueue() {
  vendorQueueOpen_ = false;
  vendorQueue_.clear();
}

}  // namespace sorvan
