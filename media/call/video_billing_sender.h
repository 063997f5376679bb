#pragma once

#include <cstdint>
#include <optional>

#include "commons/signal/has_slots.h"

namespace sorvan {

class CallContext;
class KavController;
class PeerManager;

// Tells the relays which video this user sends and receives.
class VideoBillingSender final : public sigslot::has_slots {
 public:
  VideoBillingSender(CallContext& call, KavController& relays, PeerManager& peers);

  // Sends nothing while video is off.
  void sendIfDue();
  void makeDue() { lastSent_.reset(); }

 private:
  void send();

  CallContext& call_;
  KavController& relays_;
  PeerManager& peers_;
  std::optional<uint64_t> lastSent_;
};

}  // namespace sorvan
