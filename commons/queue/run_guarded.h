#pragma once

#include <exception>

#include "commons/log/log.h"

namespace sorvan {

// Runs `work` at the bottom of one of our threads, where an exception that got away would end the host's process.
void run_guarded(const char* where, const auto& work) {
  try {
    work();
  } catch (const std::exception& error) {
    log(LogLevel::error, "%s: uncaught exception: %s", where, error.what());
  } catch (...) {
    // What is no C++ exception is the unwinding of a thread that exits or was cancelled, and has to go on.
    if (!std::current_exception()) throw;
    log(LogLevel::error, "%s: uncaught exception", where);
  }
}

}  // namespace sorvan
