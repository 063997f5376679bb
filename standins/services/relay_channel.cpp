/*
 * Sends each packet to the members that should get it and keeps recent media by sender, already
 * packed as the answer to a retransmission request. A request is served from that history where
 * possible; for the rest, the requester is noted in the slot and the request goes on to the
 * sender, whose answer fills the slot and reaches those waiting. Members are held by bare pointer,
 * so each must be removed before it is destroyed.
 */
#include "standins/services/relay_channel.h"

#include <algorithm>
#include <utility>

namespace sorvan::standin {
namespace {

std::string bytesOf(const packet& message) { return pack_to_string(message).value(); }

template <class Answer, class Body>
std::string answerWith(const Body& body) {
  Answer answer;
  // Both packet types derive from Body, so this assignment copies the shared part and leaves the
  // rest of the answer at its defaults.
  static_cast<Body&>(answer) = body;
  return bytesOf(answer);
}

}  // namespace

void RelayChannel::remove(const ChannelMember& member) {
  std::erase(members_, &member);
  const auto isSameUser = [&](const ChannelMember* other) { return other->uid == member.uid; };
  // A user's history goes only with its last membership, so closing one of two links loses
  // nothing.
  if (std::none_of(members_.begin(), members_.end(), isSameUser)) senders_.erase(member.uid);
}

void RelayChannel::forward(const ChannelMember& from, const PAudioData_v2& audio) {
  senders_[from.uid].audio.slot(audio.seq).answer = answerWith<PAudioRexferRes_v2, AudioDataBody>(audio);
  const std::string bytes = bytesOf(audio);
  for (ChannelMember* to : members_) {
    if (!hears(*to, from) || (to->streams & StreamFlags::kAudio) == 0) continue;
    ++to->audioForwarded;
    to->send(bytes);
  }
}

void RelayChannel::forward(const ChannelMember& from, const PVideoData3& video) {
  senders_[from.uid].video[video.stream()].slot(video.seq).answer =
      answerWith<PVideoRexferRes_v3, VideoDataBody>(video);
  forwardVideo(from, video.stream(), video);
}

void RelayChannel::forwardVideo(const ChannelMember& from, uint8_t stream, const packet& video) {
  // Marks the stream as one that the sender makes, even when no packet of it is kept. It must
  // precede the loop, because streamFor looks the sender up and reads its streams.
  senders_[from.uid].video.try_emplace(stream);
  const std::string bytes = bytesOf(video);
  for (const ChannelMember* to : members_) {
    if (hears(*to, from) && (to->streams & StreamFlags::kAnyVideo) != 0 && streamFor(*to, from.uid) == stream)
      to->send(bytes);
  }
}

void RelayChannel::forwardMessage(const ChannelMember& from, const packet& message) {
  const std::string bytes = bytesOf(message);
  for (const ChannelMember* to : members_) {
    // This does not go by hears, so a message is not returned to its sender even in an echo test.
    if (to->uid != from.uid) to->send(bytes);
  }
}

void RelayChannel::forward(const ChannelMember& from, const PAudioRexferReq_v2& request) {
  if (const auto sender = senders_.find(request.peer); sender != senders_.end())
    resend(from, sender->second.audio, request);
}

void RelayChannel::forward(const ChannelMember& from, const PVideoRexferReq_v3& request) {
  if (const auto sender = senders_.find(request.peer); sender != senders_.end()) {
    // The numbers are looked up in the stream that the requester is being sent at present.
    resend(from, sender->second.video[streamFor(from, request.peer)], request);
  }
}

void RelayChannel::forward(const ChannelMember& from, const PAudioRexferRes_v2& answer) {
  fill(senders_[from.uid].audio.slot(answer.seq), answer);
}

void RelayChannel::forward(const ChannelMember& from, const PVideoRexferRes_v3& answer) {
  fill(senders_[from.uid].video[answer.stream()].slot(answer.seq), answer);
}

void RelayChannel::sendToUser(uint32_t uid, const packet& message) const {
  for (const ChannelMember* to : members_) {
    if (to->uid == uid) to->send(bytesOf(message));
  }
}

std::map<uint32_t, uint16_t> RelayChannel::roundTripsOfOthers(uint32_t uid) const {
  std::map<uint32_t, uint16_t> roundTrips;
  for (const ChannelMember* member : members_) {
    // For a user with two links, the member added last decides the value.
    if (member->uid != uid) roundTrips[member->uid] = member->rtt;
  }
  return roundTrips;
}

RelayChannel::Slot& RelayChannel::History::slot(uint16_t seq) {
  Slot& place = slots_[seq % kSize];
  // Numbers 1024 apart share a place: 5 and 1029 both map to 5, and whichever comes later wipes
  // the other's answer and waiting list. A new slot has number 0 and no answer, so it reads
  // correctly as a missing packet 0.
  if (place.seq != seq) place = {.seq = seq};
  return place;
}

bool RelayChannel::hears(const ChannelMember& listener, const ChannelMember& speaker) const {
  return echoes_ || listener.uid != speaker.uid;
}

// The high stream serves in place of one that the sender does not make.
uint8_t RelayChannel::streamFor(const ChannelMember& viewer, uint32_t sender) const {
  // Low is the default only for a viewer whose sole video flag is the low one; with both flags it
  // is high. An explicit choice overrides either.
  uint8_t wanted =
      (viewer.streams & StreamFlags::kAnyVideo) == StreamFlags::kLowVideo ? kVideoStreamLow : kVideoStreamHigh;
  if (const auto chosen = viewer.chosenStream.find(sender); chosen != viewer.chosenStream.end())
    wanted = chosen->second;
  // at() throws for an unknown sender, so callers must make sure that it has an entry first.
  if (!senders_.at(sender).video.contains(wanted)) return kVideoStreamHigh;
  return wanted;
}

template <class Request>
void RelayChannel::resend(const ChannelMember& to, History& history, Request request) {
  // The set is emptied and refilled with just the missing numbers, which is why the request is
  // taken by value. If 7, 8 and 9 are asked for and 8 is missing, 7 and 9 are sent now and the
  // request goes on with 8 alone.
  for (const uint16_t seq : std::exchange(request.seqs, {})) {
    if (Slot& slot = history.slot(seq); slot.answer.empty()) {
      slot.waiting.insert(to.uid);
      request.seqs.insert(seq);
    } else {
      to.send(slot.answer);
    }
  }
  if (!request.seqs.empty()) sendToUser(request.peer, request);
}

void RelayChannel::fill(Slot& slot, const packet& answer) {
  slot.answer = bytesOf(answer);
  // The list is emptied as it is read, so a second copy of the answer is not sent to the same
  // users again.
  for (const uint32_t uid : std::exchange(slot.waiting, {})) sendToUser(uid, answer);
}

std::shared_ptr<RelayChannel> RelayBackbone::channel(uint32_t cid) {
  // Without this, the map would keep an entry for every channel that was ever used.
  std::erase_if(channels_, [](const auto& entry) { return entry.second.expired(); });
  auto channel = channels_[cid].lock();
  // The shared pointer is set first and the map's weak one from it; a weak pointer alone would let
  // the new channel die at once.
  if (!channel) channels_[cid] = channel = std::make_shared<RelayChannel>();
  return channel;
}

}  // namespace sorvan::standin
