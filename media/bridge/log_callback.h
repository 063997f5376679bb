#pragma once

#include <memory>

#include "sorvan/media/trace_service.h"

namespace sorvan {

class IRtcEngineEventHandlerEx;

// Passes the lines of the process's log to the application's handler, until it is destroyed or a newer one, perhaps
// another engine's, takes its place. What the handler itself logs does not come back to it.
class LogCallback final : public ITraceCallback {
 public:
  explicit LogCallback(IRtcEngineEventHandlerEx& handler);
  // Waits for the lines that other threads are passing just now. The handler itself may call this.
  ~LogCallback();

  LogCallback(const LogCallback&) = delete;
  LogCallback& operator=(const LogCallback&) = delete;

  void onTrace(int level, const char* text, int length) override;

 private:
  IRtcEngineEventHandlerEx& handler_;
};

// Null without a handler or a trace service.
std::unique_ptr<LogCallback> createLogCallback(IRtcEngineEventHandlerEx* handler);

}  // namespace sorvan
