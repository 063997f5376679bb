#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "sessions/packets/media_packets.h"
#include "sessions/packets/relay_packets.h"

namespace sorvan::standin {

// One login at one relay. A user with two links is a member twice.
struct ChannelMember {
  uint32_t uid = 0;
  uint32_t streams = 0;                      // StreamFlags
  std::map<uint32_t, uint8_t> chosenStream;  // by sender; the high one unless it is named here
  uint32_t audioForwarded = 0;
  uint16_t rtt = 0;
  std::function<void(std::string_view bytes)> send;
};

// Passes each user's packets to the others, whichever relays they are on. It remembers recent media for those who
// missed it, and asks the sender for what it missed itself.
class RelayChannel {
 public:
  // In an echo test a user hears itself.
  explicit RelayChannel(bool echoes = false) : echoes_(echoes) {}

  void add(ChannelMember& member) { members_.push_back(&member); }
  void remove(const ChannelMember& member);

  void forward(const ChannelMember& from, const PAudioData_v2& audio);
  void forward(const ChannelMember& from, const PVideoData3& video);
  void forwardVideo(const ChannelMember& from, uint8_t stream, const packet& video);
  void forwardMessage(const ChannelMember& from, const packet& message);

  void forward(const ChannelMember& from, const PAudioRexferReq_v2& request);
  void forward(const ChannelMember& from, const PVideoRexferReq_v3& request);
  void forward(const ChannelMember& from, const PAudioRexferRes_v2& answer);
  void forward(const ChannelMember& from, const PVideoRexferRes_v3& answer);

  void sendToUser(uint32_t uid, const packet& message) const;
  std::map<uint32_t, uint16_t> roundTripsOfOthers(uint32_t uid) const;

 private:
  // What is known of one sequence number.
  struct Slot {
    uint16_t seq = 0;
    std::string answer;  // packed; empty while the packet is missing
    std::set<uint32_t> waiting;
  };

  class History {
   public:
    // An empty one, when its place was another number's.
    Slot& slot(uint16_t seq);

   private:
    static constexpr size_t kSize = 1024;

    std::vector<Slot> slots_ = std::vector<Slot>(kSize);
  };

  struct Sender {
    History audio;
    std::map<uint8_t, History> video;  // of the streams that it has sent
  };

  bool hears(const ChannelMember& listener, const ChannelMember& speaker) const;
  uint8_t streamFor(const ChannelMember& viewer, uint32_t sender) const;
  template <class Request>
  void resend(const ChannelMember& to, History& history, Request request);
  void fill(Slot& slot, const packet& answer);

  bool echoes_;
  std::vector<ChannelMember*> members_;
  std::map<uint32_t, Sender> senders_;
};

// What joins relays into one service: they share their channels.
class RelayBackbone {
 public:
  // It lives as long as someone holds it.
  std::shared_ptr<RelayChannel> channel(uint32_t cid);

 private:
  std::map<uint32_t, std::weak_ptr<RelayChannel>> channels_;
};

}  // namespace sorvan::standin
