#pragma once

#include "standins/demo/options.h"
#include "standins/demo/participant.h"
#include "standins/services/relay_view.h"

namespace sorvan::standin {

// What a call came to.
struct Outcome {
  Traffic alice;
  Traffic bob;
  RelayView atRelays;
  RelayView atRelaysInLastSecond;

  bool hasEverythingArrived() const;
};

// Prints the closing table, and a verdict on each thing that the options promise. True when all of them hold.
bool showOutcome(const Outcome& outcome, const Options& options);

}  // namespace sorvan::standin
