#pragma once

#include <exception>

#include "sorvan/error_code.h"

namespace sorvan {

// The result of `operation`, or `failure` when the system had no memory or thread for it. No exception may reach the
// application.
template <class Operation, class Result = int>
Result withoutThrowing(const Operation& operation, Result failure = -kErrFailed) {
  try {
    return operation();
  } catch (const std::exception&) {
    return failure;
  }
}

}  // namespace sorvan
