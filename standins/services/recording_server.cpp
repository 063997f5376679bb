/*
 * Answers requests below one root path, with a set of channel names as its only state: a start
 * inserts a name, a stop erases it and a status looks it up.
 */
#include "standins/services/recording_server.h"

#include <string_view>

#include "commons/util/split.h"
#include "commons/util/url_codec.h"

namespace sorvan::standin {
namespace {

constexpr std::string_view kRoot = "/sorvan/recording/";

// The path's segments below the root.
enum Segment : size_t { kOperation, kChannel, kUid, kKey };

}  // namespace

std::optional<std::string> RecordingServer::serve(const std::string& target) {
  if (!target.starts_with(kRoot)) return std::nullopt;
  // Without a query, find gives npos, and substr cuts the oversized length to the end of the
  // target.
  const std::string path = target.substr(kRoot.size(), target.find('?') - kRoot.size());
  if (path == "getRecordingServer") return authority();

  std::vector<std::string> segments;
  split(path, '/', segments);
  const auto is = [&](std::string_view operation, Segment last) {
    // The count is tested first, so the segments read afterwards exist: "start/room/7/key" has
    // four, and kKey is 3.
    return segments.size() == last + 1 && segments[kOperation] == operation;
  };
  if (is("status", kUid)) return isRecording(url_decode(segments[kChannel])) ? "1" : "0";
  if (is("start", kKey)) {
    channels_.insert(url_decode(segments[kChannel]));
  } else if (is("stop", kKey)) {
    channels_.erase(url_decode(segments[kChannel]));
  } else {
    return std::nullopt;
  }
  return "";
}

}  // namespace sorvan::standin
