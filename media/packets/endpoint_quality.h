#pragma once

#include "sorvan/quality.h"

namespace sorvan {

// How well this device keeps up with the call.
struct EndpointQualityData {
  Quality audioRecording = kQualityUnknown;
  Quality audioPlayout = kQualityUnknown;
  Quality systemThroughput = kQualityUnknown;
  Quality systemCpu = kQualityUnknown;
};

}  // namespace sorvan
