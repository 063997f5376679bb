#pragma once

#include <optional>
#include <vector>

#include <gmock/gmock.h>

#include "sessions/packets/kav_event.h"
#include "sessions/relay/kav_controller.h"
#include "sorvan/error_code.h"
#include "standins/services/local_service.h"
#include "tests/sessions/recording_listener.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_context.h"

namespace sorvan::test {

// A relay controller with one directory and two relays. The call context stays idle, so that it makes no controller of
// its own, and the test emits what the call manager would.
class RelayFixture : public testing::Test, public sigslot::has_slots {
 protected:
  using State = RecordingListener::LinkState;

  static constexpr uint32_t kUid = 7;
  static constexpr uint32_t kPeer = 8;
  static constexpr char kChannel[] = "lobby";

  RelayFixture() {
    signals.kavEvent.connect(this, [this](const KavEventData& event) { events.push_back(event); });
    call.setChannelName(kChannel);
    controller.emplace(call, listener);
  }

  standin::Relay& relay(size_t index) { return service.relay(index); }

  void join(uint32_t uid = kUid) {
    CmdJoinChannel command;
    command.channelKey = TestContext::kVendorKey;
    command.channelName = kChannel;
    command.uid = uid;
    signals.joinChannel.emit(command);
    settle();
  }

  void joinWithVideo() {
    context.setParameters(R"({"rtc.video.enabled":true})");
    join();
  }

  void setKavCount(int32_t count) {
    controller->setKavCount(count);
    settle();
  }

  // To the session that logged in at the first relay last.
  void relaySends(const auto& message) {
    relay(0).send(relay(0).received<PLoginKav_v5>().back().client, message);
    settle();
  }

  template <class Packet>
  static Packet fromPeer(uint16_t seq = 0) {
    Packet message;
    message.uid = kPeer;
    if constexpr (requires { message.seq; }) message.seq = seq;
    message.payload = "from the peer";
    return message;
  }

  LogCapture logged;
  TestLoop serverLoop;
  standin::LocalService service{serverLoop};
  TestContext context{service.settings()};
  CallContext& call = context.startService();
  CallSignals& signals = call.signals();
  std::vector<KavEventData> events;
  RecordingListener listener;
  std::optional<KavController> controller;
};

}  // namespace sorvan::test
