/*
 * Tallies the media of a call between two calls of startInterval and turns the tallies into a
 * brief and a detailed packet. Packet counts come from the count methods, while losses, delays and
 * the media library's view arrive through the on... methods. Summarizing leaves the tallies alone,
 * so audio and video can both be summarized before startInterval clears them. Sequence numbers,
 * the send position and the ticks of the last received packets live on across intervals.
 */
#include "media/quality/observer/summary_builder.h"

#include <algorithm>
#include <cinttypes>
#include <string_view>
#include <utility>

#include "commons/log/log.h"
#include "commons/time/clock.h"
#include "media/packets/audio_codec_id.h"

namespace sorvan::rtc::netob {
namespace {

constexpr std::pair<std::string_view, uint8_t> kCodecIds[] = {
    {"RUKO", AudioCodecId::kRuko},
    {"ZEMA", AudioCodecId::kZema},
    {"OPUS", AudioCodecId::kOpus},
    {"SILK", AudioCodecId::kSilk},
};

// A name outside the table gives 0. The comparison is exact, so case matters.
uint32_t codecId(std::string_view codec) {
  for (const auto& [name, id] : kCodecIds) {
    if (name == codec) return id;
  }
  return 0;
}

// Packets of this client's own carry uid 0 here, and every other uid is a remote user.
bool isLocal(const media_packet_t& packet) { return packet.uid == 0; }

// What a summary and its details both begin with.
void putHeading(auto& message, const Sender& sender, uint32_t seq) {
  message.uid = sender.uid;
  message.seq = seq;
  message.dQos = sender.loss.downlink;
  message.uQos = sender.loss.uplink;
}

void putAudioSettings(auto& message, const Sender& sender, const TacticRule& tactic) {
  message.codec = codecId(tactic.codec);
  message.frames = static_cast<uint32_t>(tactic.frame_count);
  message.interleave = static_cast<uint32_t>(tactic.frame_interleave);
  message.netType = static_cast<uint32_t>(sender.networkType);
  message.poorDevice = sender.poorDevice ? 1 : 0;
}

// Serves both the brief, from the latest figures of whichever user, and each user's entry in the
// detail. The types share only their field names, hence the template.
void putAudioFigures(auto& message, const auto& figures) {
  message.PkLst = figures.PkLst;
  message.frameLst = figures.frameLst;
  message.rtt = figures.rtt;
  message.jitter = figures.jitter;
  message.maxLst = figures.maxLst;
}

// The level is checked first because the packet is packed here just to learn its size. If packing
// fails, the log shows a length of 0.
void logSentAudio(const p_lastmile_ob& brief, uint32_t cpu) {
  if (!is_log_enabled(LogLevel::debug)) return;
  log(LogLevel::debug,
      "[tactics] auido local uid(send) %u seq %u codec:%u rPkCount %u sPkCount %u netType %u poorDevice %u           "
      "PkLst %u frameLst %u rtt %u jitter %u FEC %u:%u maxLst %u uQos %u dQos %u pk_length:%zu cpu:%u",
      brief.uid, brief.seq, brief.codec, brief.rPkCount, brief.sPkCount, brief.netType, brief.poorDevice, brief.PkLst,
      brief.frameLst, brief.rtt, brief.jitter, brief.frames, brief.interleave, brief.maxLst, brief.uQos, brief.dQos,
      pack_to_string(brief).value_or("").size(), cpu);
}

// Takes the worst loss and delay but adds up the rates: users with losses of 3 and 10 and with 300
// and 500 kbps give 10 and 800. Height and width are those of the last user, which is the one with
// the highest uid, as summarizeVideoUsers sorts the list.
ReceivedVideo combine(const std::vector<UserVideo>& users) {
  ReceivedVideo all;
  for (const UserVideo& user : users) {
    all.lost3rd = std::max(all.lost3rd, user.lost3rd);
    all.lost4th = std::max(all.lost4th, user.lost4th);
    all.rtt = std::max(all.rtt, user.rtt);
    all.kbps += user.kbps;
    all.fps += user.frames;
    all.packets += user.packets;
    all.height = user.height;
    all.width = user.width;
  }
  return all;
}

uint32_t sumOf(const std::vector<UserVideo>& users, uint32_t UserVideo::*figure) {
  uint32_t sum = 0;
  for (const UserVideo& user : users) sum += user.*figure;
  return sum;
}

}  // namespace

void SummaryBuilder::count(const audio_packet_t& packet) {
  if (isLocal(packet)) {
    ++interval_.audioSent;
  } else {
    ++interval_.audioReceived;
    lastAudioTick_ = packet.recv_ts;
  }
}

// The first packet of a remote user creates the entry that onVideoReceiveStat and onVideoStats
// look up; until then they drop that user's figures. Of the local streams only the high one is
// counted, so that the sequence numbers compared in summarizeVideo belong to one numbering.
void SummaryBuilder::count(const video_packet_t& packet) {
  if (!isLocal(packet)) {
    videoUsers_[packet.uid].count(packet);
    lastVideoTick_ = packet.recv_ts;
  } else if (packet.stream == kVideoStreamHigh) {
    sent_ = {.frame = packet.info, .seq = packet.seq};
    interval_.videoBytesSent += packet.length;
  }
}

// Does not add the user: only onAudioReport does. Before a user's first report, the loss reaches
// just the latest figures, and so the brief but not the detail.
void SummaryBuilder::onAudioReceiveStat(uint32_t uid, const simple_receive_stat_data& stat) {
  interval_.latestAudio.PkLst = stat.lost;
  if (const auto user = audioUsers_.find(uid); user != audioUsers_.end()) user->second.PkLst = stat.lost;
}

void SummaryBuilder::onVideoReceiveStat(uint32_t uid, const simple_receive_stat_data& stat) {
  if (const auto user = videoUsers_.find(uid); user != videoUsers_.end()) user->second.setReceiveLoss(stat.lost);
}

// Writes the same figures twice, for the brief and for the user's line in the detail. PkLst is
// left out because it comes from onAudioReceiveStat.
void SummaryBuilder::onAudioReport(const PAudioReport_v4& report) {
  for (AudioUserStat* stat : {&interval_.latestAudio, &audioUsers_[report.peer]}) {
    stat->frameLst = report.loss;
    stat->rtt = report.delay;
    stat->jitter = report.bufferDelay;
    stat->maxLst = report.extra;
  }
}

// Replaces the local figures as a whole, so the last call of an interval wins. The count of sent
// packets is not among them; summarizeVideo works it out from the send positions.
void SummaryBuilder::onVideoStats(const PVideoStats& stats) {
  const PVideoStats::Local& local = stats.local;
  interval_.localVideo = {.bwe = local.uplink.bandwidthKbps,
                          .lost = local.uplink.lossPercent,
                          .rtt = local.uplink.rttMs,
                          .kbps = local.high.kbps,
                          .fps = local.high.frameRate,
                          .qp = local.high.quantizer,
                          .height = local.high.height,
                          .width = local.high.width};
  for (const PVideoStats::Remote& remote : stats.remotes) {
    if (const auto user = videoUsers_.find(remote.uid); user != videoUsers_.end()) user->second.setLibraryView(remote);
  }
}

AudioSummary SummaryBuilder::summarizeAudio(const Sender& sender, const TacticRule& tactic) {
  // Brief and detail get the same number, so the two can be matched. Audio and video are numbered
  // separately.
  const uint32_t seq = audioSeq_++;

  p_lastmile_ob brief;
  putHeading(brief, sender, seq);
  putAudioSettings(brief, sender, tactic);
  putAudioFigures(brief, interval_.latestAudio);
  brief.sPkCount = interval_.audioSent;
  brief.rPkCount = interval_.audioReceived;
  logSentAudio(brief, sender.cpu);

  p_lastmile_audio_stat detail;
  putHeading(detail, sender, seq);
  putAudioSettings(detail, sender, tactic);
  detail.sPkCount = interval_.audioSent;
  detail.cpu = sender.cpu;
  // The map keeps the users in order of uid. Users without a packet in this interval are listed
  // too.
  for (const auto& [uid, stat] : audioUsers_) putAudioFigures(detail.users.emplace_back(UserAudio{.uid = uid}), stat);
  return {std::move(brief), std::move(detail)};
}

VideoSummary SummaryBuilder::summarizeVideo(const Sender& sender) {
  const uint32_t seq = videoSeq_++;

  p_lastmile_video_stat detail;
  putHeading(detail, sender, seq);
  // The assignment has to come before sendPk is set, or it would overwrite the count. Going from
  // sequence 65530 to 10 counts as 16 packets.
  detail.sent = interval_.localVideo;
  // In 16 bits, since the sequence wraps every few minutes.
  detail.sent.sendPk = static_cast<uint16_t>(sent_.seq - sentBeforeInterval_.seq);
  // Must precede both the log, which sums the decoder figures of these users, and combine, which
  // merges them for the brief.
  detail.users = summarizeVideoUsers(sender.loss);
  logSentVideo(detail);

  p_lastmile_video_ob brief;
  putHeading(brief, sender, seq);
  brief.sent = detail.sent;
  brief.received = combine(detail.users);
  return {std::move(brief), std::move(detail)};
}

// The hash map has no useful order, so the users are sorted by uid, and logged only afterwards to
// give the log the same order. The lookup by at() cannot fail, since each uid was just taken from
// the map.
std::vector<UserVideo> SummaryBuilder::summarizeVideoUsers(const LinkLoss& loss) const {
  std::vector<UserVideo> users;
  users.reserve(videoUsers_.size());
  for (const auto& [uid, stat] : videoUsers_) users.push_back(stat.summarize(uid));
  std::sort(users.begin(), users.end(), [](const UserVideo& a, const UserVideo& b) { return a.uid < b.uid; });
  for (const UserVideo& user : users) videoUsers_.at(user.uid).logSummary(user, loss.uplink, loss.downlink);
  return users;
}

// Where two figures share a slash, the first is the media library's and the second is this class's
// own count. The last two are the milliseconds since audio and video last arrived from another
// user.
void SummaryBuilder::logSentVideo(const p_lastmile_video_stat& detail) const {
  if (!is_log_enabled(LogLevel::debug)) return;
  const SentVideo& sent = detail.sent;
  const uint64_t now = tick_ms();
  log(LogLevel::debug,
      "[tactics] video local uid(send):%u seq:%u uQos:%u dQos:%u sendPk:%u rtt:%u lost:%u bwe:%u kbps:%u/%u fps:%u/%u"
      "           qp:%u decoded:%u failed:%u render:%u resolution:%uX%u diff(a/v):%" PRIu64 "/%" PRIu64,
      detail.uid, detail.seq, detail.uQos, detail.dQos, sent.sendPk, sent.rtt, sent.lost, sent.bwe, sent.kbps,
      toKilobits(interval_.videoBytesSent), sent.fps, sent_.frame - sentBeforeInterval_.frame, sent.qp,
      sumOf(detail.users, &UserVideo::decSuc), sumOf(detail.users, &UserVideo::decFail),
      sumOf(detail.users, &UserVideo::render), sent.height, sent.width, now - lastAudioTick_, now - lastVideoTick_);
}

void SummaryBuilder::startInterval() {
  interval_ = {};
  // The position is carried over, not cleared: the next summary counts the packets sent from here
  // on.
  sentBeforeInterval_ = sent_;

  const uint64_t now = tick_ms();
  // Only the values are reset; the keys stay. Video users get the time because they also drop
  // frames that have waited too long.
  for (auto& [uid, stat] : audioUsers_) stat = {};
  for (auto& [uid, stat] : videoUsers_) stat.startInterval(now);
}

}  // namespace sorvan::rtc::netob
