#pragma once

#include <string>
#include <string_view>

#include "standins/demo/options.h"
#include "standins/demo/outcome.h"
#include "standins/demo/timeline.h"
#include "standins/services/service_thread.h"

namespace sorvan::standin {

// The stand-in service, and the two things that can be shown with it. Each gives the program's exit status, and throws
// when it cannot get going.
class Demo {
 public:
  // The engines keep their files in `folder`.
  Demo(Options options, std::string folder);

  int showCall();
  int serveCommand();

 private:
  void talk(Participant& alice, Participant& bob, Outcome& outcome);
  void watchRelays(Outcome& outcome);

  const Options options_;
  const std::string folder_;
  ServiceThread service_;
  const Timeline timeline_;
  std::string_view route_;  // as last told
};

}  // namespace sorvan::standin
