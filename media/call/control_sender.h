#pragma once

#include <string>

#include "engine/context/parameters/parameter_helper.h"
#include "media/call/broadcast_helper.h"

namespace sorvan {

class CallContext;
class LinkPeers;

// What this user tells the others. It announces a change of either mute by itself.
class ControlSender {
 public:
  ControlSender(CallContext& call, CallLinks& links, const LinkPeers& peers);

  void sendPeerState();
  void sendQuit();
  void sendNetOb(std::string observation);
  // `packed` is a whole PVideoRtcp.
  void sendVideoRtcp(const std::string& packed);

  // For the rest of the call, once a user turns out to read no other form.
  void useLegacyRtcp() { legacyRtcp_ = true; }

 private:
  bool sharesState() const;
  template <class Mute, class Unmute>
  void onMuteChanged(BroadcastHelper& helper, bool muted);
  void send(const packet& message);

  CallContext& call_;
  CallLinks& links_;
  const LinkPeers& peers_;
  bool legacyRtcp_ = false;
  BroadcastHelper audioHelper_;
  BroadcastHelper videoHelper_;
  SinkHandle audioMuteSink_;
  SinkHandle videoMuteSink_;
};

}  // namespace sorvan
