#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <span>
#include <string>

#include "commons/lifetime/lifetime.h"
#include "commons/net/udp_server.h"
#include "commons/packet/event_dispatcher.h"
#include "commons/signal/has_slots.h"
#include "commons/time/event_timer.h"
#include "sessions/packets/media_packets.h"
#include "sessions/packets/relay_packets.h"
#include "sessions/relay/kav_qos.h"

namespace sorvan {

class CallContext;
class LinkListener;

// One relay session: the link to one server, over a socket of its own. It tells the listener and then the kavEvent
// signal when it logs in, is refused or loses the server; every further attempt is its owner's to make. Whoever it
// calls may destroy it.
//
// A send returns 0, -kErrNotReady unless logged in, -kErrRefused for a stream that the session does not want, or
// -kErrNetworkDown. A record has its payload back on return.
class KavClient final : public sigslot::has_slots {
 public:
  static constexpr int32_t kKeepRetries = -1;

  KavClient(CallContext& call, LinkListener& listener, int32_t id);
  // Quits, as if the server had been lost.
  ~KavClient() override;

  // Makes the first of `retries` attempts. -kErrRefused, with nothing changed, while logged in.
  int connect(const ip::sockaddr_t& server, std::string ticket, int32_t retries);
  // Makes one attempt. It is used up by a send, failed or not, but not by these: -kErrRefused while logged in,
  // -kErrCanceled when none is left, -kErrInvalidArgument for a missing ticket, -kErrBindSocket.
  int login(int32_t retries = kKeepRetries);
  // Tells the server, and gives the listener `reason`. -kErrNotReady unless logged in.
  int quit(int32_t reason);
  // Tells only the server.
  int quitSilently();
  // After this nothing that the server sends counts any more.
  void forgetServer() { server_ = {}; }

  int sendAudioPacket(audio_packet_t& record);
  int sendVideoPacket(video_packet_t& record);
  int sendBroadcastPacket3(broadcast_packet_t& record);
  int sendBroadcastPacket(const std::string& payload);
  int sendVendorData(broadcast_packet_t& record);
  int sendUserReport(const packet& report);
  int sendPacket(const packet& message);
  int requestAudioRexfer(uint32_t peer, std::set<uint16_t> seqs);
  // Goes out whether logged in or not.
  int sendVideoRexferRequest(uint32_t peer, std::span<const uint16_t> seqs);
  // -kErrTooOften soon after a request for any user.
  int requestVideoStream(uint32_t peer, int32_t stream);
  // Tells the server which streams the session wants, unless it did so a moment ago.
  void syncStreamType();

  int32_t id() const { return id_; }
  bool isLoggedIn() const { return loggedIn_; }
  bool hasStreams() const { return wantsAudio() || wantsVideo(); }
  const ip::sockaddr_t& server() const { return server_; }
  // The tick_ms() of the server's latest datagram; 0 before the first.
  uint64_t lastReceive() const { return lastReceive_; }
  uint16_t rtt() const { return qos_.rtt(); }
  lifetime::watcher watch() const { return lifetime_.watch(); }

 private:
  bool wantsAudio() const { return (streams_ & StreamFlags::kAudio) != 0; }
  bool wantsVideo() const { return (streams_ & StreamFlags::kAnyVideo) != 0; }
  int transmit(const packet& message) { return socket_.send_message(server_, message); }

  // In kav_client.cpp: login and keep-alive.
  bool openSocket();
  int sendLoginRequest();
  void onLoginTimer();
  void onLoginResponse(const PLoginKavRes_v2& response);
  void onLoggedIn();
  void onLinkTimer();
  int sendPing1(uint64_t now);
  int sendPing2(uint64_t serverTs);
  void onPong1(const PPong1_v3& pong);
  void onTestCommand(const PTestCommand& command);
  void onLeaveChannel();
  void notifyEvent(int32_t code, int32_t error = 0);
  void onDatagram(const ip::sockaddr_t& from, unpacker& in, uint16_t serverType, uint16_t uri);

  // In kav_client_media.cpp: media in and out, and retransmission.
  void bindMediaHandlers();
  // Most of the traffic is spared the dispatcher. False for any other uri.
  bool handleFrequentMedia(unpacker& in, uint16_t uri);
  void onAudioData(PAudioData_v2& message);
  void onAudioRexferRes(PAudioRexferRes_v2& message);
  void deliverAudio(AudioDataBody& message);
  void onVideoData3(PVideoData3& message);
  void onVideoRexferRes(PVideoRexferRes_v3& message);
  template <class Layer>
  void onLayeredVideoData(Layer& message);
  void onVideoData(PVideoData& message);
  void deliverVideo(video_packet_t record);
  void onBroadcastPacket3(PBroadcastPacket3& message);
  void onBroadcastPacket(PBroadcastPacket& message);
  void onVendorData(PVendorData& message);
  void countBroadcastReceived();
  int sendCountedBroadcast(const packet& message);
  void onAudioRexferReq(const PAudioRexferReq_v2& request);
  void onVideoRexferReq(const PVideoRexferReq_v3& request);

  // In kav_client_streams.cpp: which streams the server sends.
  void startStreamControl();
  void onEnableVideo(bool on);
  void onRequestVideoStream(uint32_t peer, int32_t stream);
  void checkVideoStream(const video_packet_t& record);
  void onVideoSwitchStreamReq(const PVideoSwitchStreamReq& request);
  std::string streamText() const;

  CallContext& call_;
  LinkListener& listener_;
  const int32_t id_;
  event_dispatcher dispatcher_;
  udp_server socket_;
  KavQos qos_;

  ip::sockaddr_t server_;
  std::string ticket_;
  int32_t retries_ = 0;
  int32_t loginSendsLeft_ = 0;
  int32_t loginCount_ = 0;
  uint64_t loginStart_ = 0;
  bool loggedIn_ = false;
  std::unique_ptr<event_timer> loginTimer_;

  uint64_t lastReceive_ = 0;
  uint64_t lastPing_ = 0;
  uint16_t pingSeq_ = 0;
  bool pingPending_ = false;
  std::unique_ptr<event_timer> linkTimer_;

  uint32_t streams_ = StreamFlags::kAudio;
  uint64_t nextStreamSync_ = 0;
  uint64_t nextStreamRequest_ = 0;
  uint16_t lastAudioSeq_ = std::numeric_limits<uint16_t>::max();  // of any sender

  lifetime lifetime_;
};

}  // namespace sorvan
