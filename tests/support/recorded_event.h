#pragma once

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "sorvan/event_records.h"

namespace sorvan::test {

// The operations of the application's handler, without their "on".
enum class Event {
  joinChannelSuccess,
  rejoinChannelSuccess,
  warning,
  error,
  audioQuality,
  audioVolumeIndication,
  leaveChannel,
  rtcStats,
  mediaEngineNotice1105,
  mediaEngineNotice1107,
  lastmileQuality,
  firstLocalVideoFrame,
  firstRemoteVideoDecoded,
  firstRemoteVideoFrame,
  userJoined,
  userOffline,
  userMuteAudio,
  userMuteVideo,
  userEnableVideo,
  apiCallExecuted,
  localVideoStats,
  remoteVideoStats,
  cameraReady,
  videoStopped,
  connectionLost,
  connectionInterrupted,
  recordingServiceStatus,
  mediaEngineLoadSuccess,
  mediaEngineStartCallSuccess,
  audioTransportStats,
  videoTransportStats,
  dataEvent14000,
  logLine,
  vendorMessage,
};

// A number, a text or a null text.
struct Argument {
  Argument(std::integral auto number) : value(static_cast<int64_t>(number)) {}
  template <class Enum>
  requires std::is_enum_v<Enum> Argument(Enum number) : value(static_cast<int64_t>(number)) {}
  Argument(std::string text) : value(std::move(text)) {}
  Argument(std::string_view text) : value(std::string(text)) {}
  Argument(const char* text) {
    if (text != nullptr) value = text;
  }

  bool operator==(const Argument&) const = default;

  std::variant<std::monostate, int64_t, std::string> value;
};

// One call of the handler, with its arguments in order. Bytes and their length are one text, video statistics are their
// fields, and a volume indication is the total volume and then each speaker's uid and volume.
struct RecordedEvent {
  Event event;
  std::vector<Argument> arguments;
  RtcStats stats;  // of leaveChannel and rtcStats

  int64_t number(size_t index) const { return std::get<int64_t>(arguments.at(index).value); }
  const std::string& text(size_t index) const { return std::get<std::string>(arguments.at(index).value); }

  // Whether this is `pattern`'s event, and its arguments begin with `pattern`'s.
  bool matches(const RecordedEvent& pattern) const {
    return event == pattern.event && std::ranges::mismatch(pattern.arguments, arguments).in1 == pattern.arguments.end();
  }

  bool operator==(const RecordedEvent& other) const { return event == other.event && arguments == other.arguments; }
};

using Events = std::vector<RecordedEvent>;

inline std::ostream& operator<<(std::ostream& out, const RecordedEvent& recorded) {
  out << "event " << static_cast<int>(recorded.event) << " (";
  for (const Argument& argument : recorded.arguments) {
    if (const auto* number = std::get_if<int64_t>(&argument.value)) {
      out << ' ' << *number;
    } else if (const auto* text = std::get_if<std::string>(&argument.value)) {
      out << " \"" << *text << '"';
    } else {
      out << " null";
    }
  }
  return out << " )";
}

}  // namespace sorvan::test
