/*
 * Turns bytes from another user's observer into an audio or a video summary, and writes such
 * summaries to the debug log. A header of three 16-bit numbers steers the reading: length and
 * service can reject the bytes, and uri picks the packet type to unpack. Every rejection, a failed
 * unpacking included, ends in the empty alternative, so a caller has a single failure case to
 * handle.
 */
#include "media/quality/observer/peer_summary.h"

#include "commons/log/log.h"

namespace sorvan::rtc::netob {
namespace {

// Unpacks from the header on, not from behind it: the caller's unpacker has only read the header
// through a view of its own.
template <class Packet>
PeerSummary readAs(std::string_view bytes) {
  if (auto summary = unpack<Packet>(bytes)) return *std::move(summary);
  return {};
}

}  // namespace

PeerSummary readPeerSummary(std::string_view bytes) {
  unpacker header(bytes);
  const uint16_t length = header.pop_uint16();
  const uint16_t service = header.pop_uint16();
  const uint16_t uri = header.pop_uint16();
  if (header.ran_short()) return {};
  // A length below the size is accepted and cuts off the rest: of 40 bytes with length 32, the
  // last 8 are not unpacked.
  if (length > bytes.size()) {
    log(LogLevel::error, "[tactics] lastmile packet length %u exceeded data length %zu!", length, bytes.size());
    return {};
  }
  if (service != static_cast<uint16_t>(Service::observation)) {
    log(LogLevel::debug, "[tactics] lastmile packet server:%u type error!", service);
    return {};
  }
  switch (uri) {
    case p_lastmile_ob::kUri: return readAs<p_lastmile_ob>(bytes.substr(0, length));
    case p_lastmile_video_ob::kUri: return readAs<p_lastmile_video_ob>(bytes.substr(0, length));
    default: return {};
  }
}

void logPeerSummary(const p_lastmile_ob& summary) {
  log(LogLevel::debug,
      "[tactics] audio peer uid %u seq %u codec:%u rPkCount %u sPkCount %u netType %u poorDevice %u             "
      "PkLst %u frameLst %u rtt %u jitter %u FEC %u:%u maxLst %u uQos %u dQos %u",
      summary.uid, summary.seq, summary.codec, summary.rPkCount, summary.sPkCount, summary.netType, summary.poorDevice,
      summary.PkLst, summary.frameLst, summary.rtt, summary.jitter, summary.frames, summary.interleave, summary.maxLst,
      summary.uQos, summary.dQos);
}

// Writes two lines with the same uid and seq, first for what the peer sends, then for what it
// receives. Resolutions are height first.
void logPeerSummary(const p_lastmile_video_ob& summary) {
  const SentVideo& sent = summary.sent;
  log(LogLevel::debug,
      "[tactics] video peer uid(send):%u seq:%u uQos:%u dQos:%u sendPk:%u rtt:%u lost:%u bwe:%u kbps:%u fps:%u qp:%u "
      "resolution:%uX%u",
      summary.uid, summary.seq, summary.uQos, summary.dQos, sent.sendPk, sent.rtt, sent.lost, sent.bwe, sent.kbps,
      sent.fps, sent.qp, sent.height, sent.width);
  const ReceivedVideo& received = summary.received;
  log(LogLevel::debug,
      "[tactics] video peer uid(recv):%u seq:%u uQos:%u dQos:%u rtt:%u lost3rd:%u lost4th:%u kbps:%u pack/s:%u fps:%u "
      "qp:%u resolution:%uX%u",
      summary.uid, summary.seq, summary.uQos, summary.dQos, received.rtt, received.lost3rd, received.lost4th,
      received.kbps, received.packets, received.fps, received.qp, received.height, received.width);
}

}  // namespace sorvan::rtc::netob
