#include "commons/platform/sigpipe_guard.h"

#include <pthread.h>

#include <csignal>
#include <ctime>

namespace sorvan {
namespace {

sigset_t only_sigpipe() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGPIPE);
  return signals;
}

}  // namespace

sigpipe_guard::sigpipe_guard() {
  const sigset_t sigpipe = only_sigpipe();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &sigpipe, &previous);
  was_blocked_ = sigismember(&previous, SIGPIPE) == 1;
}

sigpipe_guard::~sigpipe_guard() {
  if (was_blocked_) return;
  // A signal that was raised meanwhile is still pending, and unblocking would deliver it.
  const sigset_t sigpipe = only_sigpipe();
  const timespec no_wait{};
  sigtimedwait(&sigpipe, nullptr, &no_wait);
  pthread_sigmask(SIG_UNBLOCK, &sigpipe, nullptr);
}

}  // namespace sorvan
