#include "standins/demo/outcome.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "commons/util/format.h"
#include "commons/util/units.h"

namespace sorvan::standin {
namespace {

// A lossy link may be this much worse than its average.
constexpr uint32_t kBadLuckPercent = 15;

struct Row {
  const char* way;
  const char* kind;
  MediaCounts counts;  // `sent` is the sender's, the rest the receiver's
};

std::vector<Row> rowsOf(const Outcome& outcome) {
  std::vector<Row> rows;
  const auto addWay = [&](const char* way, const Traffic& from, Traffic to) {
    to.audio.sent = from.audio.sent;
    to.video.sent = from.video.sent;
    to.messages.sent = from.messages.sent;
    rows.insert(rows.end(), {{way, "audio", to.audio}, {"", "video", to.video}, {"", "messages", to.messages}});
  };
  addWay("Alice to Bob", outcome.alice, outcome.bob);
  addWay("Bob to Alice", outcome.bob, outcome.alice);
  return rows;
}

bool arrivedIntact(const Outcome& outcome, uint32_t percent) {
  return std::ranges::all_of(rowsOf(outcome), [percent](const Row& row) {
    const MediaCounts& counts = row.counts;
    return counts.sent > 0 && counts.corrupt == 0 && counts.verified * kHundredPercent >= counts.sent * percent;
  });
}

void showTable(const Outcome& outcome) {
  std::printf("\n%-24s %8s %9s %9s\n", "", "sent", "received", "verified");
  for (const auto& [way, kind, counts] : rowsOf(outcome)) {
    std::printf("  %-13s %-8s %8u %9u %9u\n", way, kind, counts.sent, counts.received, counts.verified);
  }
  const RelayView& seen = outcome.atRelays;
  std::printf("\n  The relays saw %u audio and %u video packets, %u of them in the clear, and %u messages.\n\n",
              seen.audio, seen.video, seen.inTheClear, seen.messages);
}

}  // namespace

bool Outcome::hasEverythingArrived() const { return arrivedIntact(*this, kHundredPercent); }

bool showOutcome(const Outcome& outcome, const Options& options) {
  showTable(outcome);

  bool allHold = true;
  const auto judge = [&](bool holds, const std::string& claim) {
    std::printf("  %-6s  %s\n", holds ? "ok" : "FAILED", claim.c_str());
    allHold &= holds;
  };
  if (options.lossPercent == 0) {
    judge(outcome.hasEverythingArrived(), "everything arrived intact, both ways");
  } else {
    const uint32_t percent = kHundredPercent - options.lossPercent - kBadLuckPercent;
    judge(arrivedIntact(outcome, percent), format("at least %u%% of each kind arrived, all of it intact", percent));
  }
  if (!options.secret.empty()) {
    judge(outcome.atRelays.audio > 0 && outcome.atRelays.inTheClear == 0,
          "the relays could read no audio or video (messages are never encrypted)");
  }
  if (options.direct) {
    const RelayView& last = outcome.atRelaysInLastSecond;
    judge(last.audio > 0 && last.video == 0 && last.messages == 0,
          "the direct path took over video and messages (audio always goes by relay)");
  }
  return allHold;
}

}  // namespace sorvan::standin
