#pragma once

namespace sorvan {

/// The one scale on which links, devices and the last mile are graded. Of two known levels the larger is the worse.
enum Quality : int {
  /// Not measured yet.
  kQualityUnknown = 0,
  kQualityExcellent = 1,
  kQualityGood = 2,
  kQualityPoor = 3,
  kQualityBad = 4,
  kQualityVeryBad = 5,
  /// Nothing gets through.
  kQualityDown = 6,
};

}  // namespace sorvan
