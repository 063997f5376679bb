#pragma once

namespace sorvan {

// While this lives, a write of the calling thread to a broken connection fails without raising SIGPIPE. The signal's
// disposition belongs to the host and stays as it is.
class sigpipe_guard {
 public:
  sigpipe_guard();
  ~sigpipe_guard();

  sigpipe_guard(const sigpipe_guard&) = delete;
  sigpipe_guard& operator=(const sigpipe_guard&) = delete;

 private:
  bool was_blocked_;
};

}  // namespace sorvan
