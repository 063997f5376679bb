#pragma once

#include <optional>
#include <thread>

#include "engine/api/command_channel.h"
#include "engine/api/network_reports.h"
#include "engine/context/engine_context.h"

namespace sorvan {

// All that an engine has between its initialization and its release: the context, the way to it, and the worker thread
// that runs its loop.
class RunningEngine {
 public:
  // Builds everything but the thread, and queues the command that starts the service.
  explicit RunningEngine(const RtcEngineInitParamsEx& params);
  ~RunningEngine();

  RunningEngine(const RunningEngine&) = delete;
  RunningEngine& operator=(const RunningEngine&) = delete;

  // False when the system had no room for the context or a queue. Such an engine is only good for destroying.
  bool isValid() const { return valid_; }

  // Throws when the system has no thread to spare.
  void startWorker();
  // Returns when the commands queued so far have been carried out, the service has stopped and the thread has ended.
  void stopWorker();

  EngineContext& context() { return context_; }
  CommandChannel& channel() { return *channel_; }
  CommandProxy& commands() { return channel_->commands(); }

 private:
  void loadDeviceProfile(const std::string& device);
  void run();

  NetworkReports networkReports_;
  EngineContext context_;
  std::optional<CommandChannel> channel_;
  bool valid_ = false;
  std::thread worker_;
};

}  // namespace sorvan
