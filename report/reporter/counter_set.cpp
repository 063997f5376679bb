#include "report/reporter/counter_set.h"

#include <algorithm>

namespace sorvan {
namespace {

// A counter is reported when it has changed, and on 2G not at all, unless it has one of these.
constexpr unsigned kEveryTime = 0x1;  // changed or not; does not hold on 2G
constexpr unsigned kEvenOn2G = 0x2;

struct Row {
  Counter counter;
  int32_t id;
  unsigned rules = 0;
};

// In the order of the report.
constexpr Row kRows[] = {
    {Counter::recordingGlitches, 1},
    {Counter::playoutGlitches, 2},
    {Counter::audioSendStalls, 3},
    {Counter::recordingLevel, 4},
    {Counter::playoutLevel, 5},
    {Counter::recordingVolume, 6},
    {Counter::playoutVolume, 7},
    {Counter::echoDelayMs, 8},
    {Counter::echoReturnLossDb, 9},
    {Counter::maxAudioHandOverGapMs, 10},
    {Counter::maxVideoHandOverGapMs, 11},
    {Counter::recordedFrameRate, 12, kEvenOn2G},
    {Counter::playedFrameRate, 13, kEvenOn2G},
    {Counter::processedFrameRate, 14},
    {Counter::deviceDelayMs, 15},
    {Counter::outputRoute, 16},
    {Counter::lastErrorCode, 18},
    {Counter::audioSentKbps, 19},
    {Counter::audioReceivedKbps, 20},
    {Counter::audioCodec, 21},
    {Counter::framesPerPacket, 22},
    {Counter::interleavesPerPacket, 23},
    {Counter::reserved1, 24},
    {Counter::muteFlags, 25, kEveryTime | kEvenOn2G},
    {Counter::maxAppCpu, 26},
    {Counter::maxTotalCpu, 27},
    {Counter::audioEncodeTime, 28},
    {Counter::audioDecodeTime, 29},
    {Counter::reserved2, 30},
    {Counter::reserved3, 31},
    {Counter::queueProcessed, 32},
    {Counter::maxQueueDelayMs, 33, kEveryTime | kEvenOn2G},
    {Counter::maxQueued, 34},
    {Counter::maxTimerJitterMs, 35},
    {Counter::txKbps, 36, kEveryTime | kEvenOn2G},
    {Counter::rxKbps, 37, kEveryTime | kEvenOn2G},
    {Counter::txKilobytes, 38, kEveryTime},
    {Counter::rxKilobytes, 39, kEveryTime},
    {Counter::txPacketRate, 40, kEveryTime | kEvenOn2G},
    {Counter::rxPacketRate, 41, kEveryTime | kEvenOn2G},
    {Counter::p2pKbps, 43, kEveryTime | kEvenOn2G},
    {Counter::p2pDelayMs, 44},
    {Counter::networkType, 45},
    {Counter::broadcastSentKbps, 46},
    {Counter::broadcastReceivedKbps, 47},
    {Counter::reportKbps, 48},
    {Counter::remoteUsers, 49},
    {Counter::recordingCallbackRate, 50},
    {Counter::playoutCallbackRate, 51},
    {Counter::audioEncodedFrameRate, 52},
    {Counter::audioDecodedFrameRate, 53},
    {Counter::playoutUnderruns, 54},
    {Counter::playoutPacketRate, 55},
    {Counter::playoutLostPacketRate, 56},
    {Counter::playoutDecodedFrameRate, 57},
    {Counter::playoutConcealedFrameRate, 58},
    {Counter::playoutFrameRate, 59},
    {Counter::captureWidth, 60},
    {Counter::captureHeight, 61},
    {Counter::capturedFrameRate, 62},
    {Counter::preprocessedFrameRate, 63},
    {Counter::videoEncodedFrameRate, 64},
    {Counter::localDroppedFrameRate, 65},
    {Counter::localRenderedFrameRate, 66},
    {Counter::highPacketRate, 67},
    {Counter::highFrameRate, 68},
    {Counter::highKbps, 69},
    {Counter::lowPacketRate, 70},
    {Counter::lowFrameRate, 71},
    {Counter::lowKbps, 72},
    {Counter::decoderPacketRate, 73},
    {Counter::failedFrameRate, 74},
    {Counter::videoDecodedFrameRate, 75},
    {Counter::remoteDroppedFrameRate, 76},
    {Counter::remoteRenderedFrameRate, 77},
    {Counter::regularAudioSentRate, 78},
    {Counter::otherAudioSentRate, 79},
    {Counter::audioReceivedRate, 80},
    {Counter::videoSentRate, 81},
    {Counter::videoReceivedRate, 82},
    {Counter::videoEncodeTime, 101},
    {Counter::videoDecodeTime, 102},
    {Counter::audioFrameSentRate, 103},
    {Counter::mixedFrameRate, 104},
    {Counter::audioSendChainTime, 105},
    {Counter::audioReceiveChainTime, 106},
    {Counter::videoSendChainTime, 107},
    {Counter::videoReceiveChainTime, 108},
    {Counter::recordingSampleRate, 117},
    {Counter::playoutSampleRate, 118},
    {Counter::serverProbeMs, 119},
    {Counter::gatewayProbeMs, 120},
    {Counter::videoCodec, 121},
    {Counter::audioSendStageTime, 126},
    {Counter::audioReceiveStageTime, 127},
    {Counter::videoSendStageTime, 128},
    {Counter::videoReceiveStageTime, 129},
    {Counter::audioSendFailures, 130},
    {Counter::audioPacketsConsumed, 131},
    {Counter::videoSendFailures, 132},
    {Counter::videoPacketsConsumed, 133},
};

constexpr bool hasOneRowForEachCounter() {
  std::array<bool, kCounterCount> listed{};
  for (const Row& row : kRows) listed.at(static_cast<size_t>(row.counter)) = true;
  return std::size(kRows) == kCounterCount && std::ranges::count(listed, false) == 0;
}
static_assert(hasOneRowForEachCounter());

constexpr int32_t kErrorCountId = 17;
constexpr int32_t kNoOutputRoute = -1;

bool shouldReportCounter(const Row& row, bool changed, bool on2G) {
  if (on2G) return changed && (row.rules & kEvenOn2G) != 0;
  return changed || (row.rules & kEveryTime) != 0;
}

}  // namespace

CounterSet::CounterSet() { set(Counter::outputRoute, kNoOutputRoute); }

std::vector<CounterItem> CounterSet::dueItems(bool on2G) const {
  std::vector<CounterItem> items;
  for (const Row& row : kRows) {
    const bool changed = get(row.counter) != snapshot_[indexOf(row.counter)];
    if (shouldReportCounter(row, changed, on2G)) items.push_back({row.id, get(row.counter)});
  }
  for (const auto& [code, count] : errorCounts_) items.push_back({kErrorCountId, count, code});
  return items;
}

void CounterSet::markReported() {
  snapshot_ = values_;
  errorCounts_.clear();
}

}  // namespace sorvan
