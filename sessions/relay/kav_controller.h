#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "commons/signal/has_slots.h"
#include "commons/time/event_timer.h"
#include "media/packets/media_records.h"
#include "sessions/relay/kav_server_list.h"

namespace sorvan {

class CallContext;
class KavcClient;
class KavClient;
class LinkListener;
class packet;
struct KavcEventData;
struct KavEventData;
struct PVideoStats;
struct simple_receive_stat_data;

// The relay side of one call. It takes the servers that its directory client finds, keeps as many sessions logged in as
// the call wants, and moves a session on when its server fails. Everything here runs on the worker thread.
class KavController final : public sigslot::has_slots {
 public:
  KavController(CallContext& call, LinkListener& listener);
  // The sessions quit their servers, and the listener hears nothing of it.
  ~KavController() override;

  // Each of these goes out on every session that can carry it. A record has its payload back on return.
  void sendAudioPacket(audio_packet_t& record);
  void sendVideoPacket(video_packet_t& record);
  void sendBroadcastPacket3(broadcast_packet_t& record);
  void sendBroadcastPacket(const std::string& payload);
  void sendVendorData(broadcast_packet_t& record);
  void sendUserReport(const packet& report);
  void sendVideoRexferRequest(uint32_t peer, std::span<const uint16_t> seqs);

  // How many sessions to keep; one at first.
  void setKavCount(int32_t count);
  // Ends a session and keeps one less from then on. -kErrInvalidArgument when none has that id.
  int shutdownKav(int32_t id);

  // In ms; 0 while no session has measured one.
  uint16_t getMinRtt() const;
  // The sessions that are logged in and want any stream.
  int32_t getStreamingCount() const;
  bool isLoggedIn() const;

 private:
  // In kav_controller.cpp: which sessions there are, and where they log in.
  void onKavcEvent(const KavcEventData& event);
  void onKavEvent(const KavEventData& event);
  void onNetworkChanged(bool ipv6OnlyChanged, int32_t oldType, int32_t newType);
  void onJoinTimer();
  void updateKavCount();
  void addKav();
  void removeKav(const KavClient& session);
  void removeAll();
  void joinAll();
  void joinKav(KavClient& session);
  void retryLogin(KavClient& session, int32_t code, int32_t error);
  void startJoinTimer();
  void askDirectory();
  bool isAnySessionSilent() const;
  KavClient* findSession(int32_t id) const;
  // For a visit that may add or remove sessions.
  template <class Visit>
  void forEachSession(Visit visit);

  // In kav_controller_send.cpp, with the public sends: what the servers are told about reception.
  void onAudioReceiveStat(uint32_t peer, const simple_receive_stat_data& stat);
  void onVideoReceiveStat(uint32_t peer, const simple_receive_stat_data& stat);
  template <class Report>
  void sendListenerReport(const char* kind, uint32_t peer, const simple_receive_stat_data& stat);
  void onVideoStats(const PVideoStats& stats);

  CallContext& call_;
  LinkListener& listener_;
  std::unique_ptr<KavcClient> directory_;
  KavServerList servers_;
  std::vector<std::unique_ptr<KavClient>> sessions_;  // oldest first
  size_t target_ = 1;
  std::unique_ptr<event_timer> joinTimer_;       // while some session is not logged in
  std::unique_ptr<event_timer> directoryPause_;  // while the directory must not be asked again
  bool askedDuringPause_ = false;
};

}  // namespace sorvan
