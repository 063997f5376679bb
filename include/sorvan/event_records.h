#pragma once

#include <cstdint>

#include "sorvan/quality.h"

namespace sorvan {

/// Why a remote user is gone. Events carry it as an int.
enum OfflineReason : int {
  /// The user left the channel.
  kOfflineQuit = 0,
  /// Nothing came from the user for "rtc.peer.offline_period".
  kOfflineDropped = 1,
};

/// The call so far.
struct RtcStats {
  uint32_t duration = 0;  ///< in seconds
  uint32_t txBytes = 0;
  uint32_t rxBytes = 0;
  uint16_t txKbps = 0;
  uint16_t rxKbps = 0;
  int networkQuality = kQualityUnknown;
  uint32_t userCount = 0;  ///< the local user included
  double cpuApp = 0;       ///< always 0 in an event
  double cpuTotal = 0;     ///< always 0 in an event
};

/// The video that is being sent.
struct LocalVideoStats {
  int sentKbps = 0;
  int sentFrameRate = 0;
};

/// The video that is arriving from one user.
struct RemoteVideoStats {
  uint32_t uid = 0;
  int figure1 = 0;  ///< the round-trip time in milliseconds, as the media library measured it
  int figure2 = 0;  ///< the picture's width
  int figure3 = 0;  ///< the picture's height
  int receivedKbps = 0;
  int receivedFrameRate = 0;
};

/// How loud one speaker is, on the media library's scale.
struct AudioVolumeInfo {
  uint32_t uid = 0;
  uint32_t volume = 0;
};

}  // namespace sorvan
