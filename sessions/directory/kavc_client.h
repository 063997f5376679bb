#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commons/lifetime/lifetime.h"
#include "commons/net/udp_server.h"
#include "commons/packet/event_dispatcher.h"
#include "commons/signal/signal.h"
#include "commons/time/event_timer.h"
#include "engine/context/parameters/parameter_helper.h"
#include "sessions/directory/kavc_server_pool.h"
#include "sessions/directory/kavc_tcp_link.h"
#include "sessions/packets/directory_packets.h"

namespace sorvan {

class CallContext;
class dns_request_handle;
struct CmdJoinChannel;
struct KavcEventData;

// Asks the directory for relay servers, one job at a time: those of a channel, with tickets, or a plain list. A job
// keeps up to three servers busy over UDP, and one of them over TCP as well, until an answer names a relay.
//
// Every answer and every time-out is emitted as a KavcEventData, always from the loop. A receiver may destroy the
// client or start another job.
class KavcClient final : public sigslot::has_slots {
 public:
  // What the client listens to and, in `kavcEvent`, emits on. Any may be null.
  struct Signals {
    sigslot::signal<const CmdJoinChannel&>* joinChannel = nullptr;
    sigslot::signal<>* createChannelAgain = nullptr;
    sigslot::signal<const KavcEventData&>* kavcEvent = nullptr;
    sigslot::signal<>* requestKavList = nullptr;
    sigslot::signal<bool, int32_t, int32_t>* networkChanged = nullptr;
  };

  // The client of a call or an echo test, with all five signals of the call's hub.
  explicit KavcClient(CallContext& call);
  KavcClient(CallContext& call, const Signals& signals);
  ~KavcClient() override;

 private:
  enum class Job { createChannel, relayList };
  enum class Transport { udp, tcp };

  void findServers();
  void onHostResolved(int error, const std::vector<std::string>& addresses);

  void onJoinChannel(const CmdJoinChannel& command);
  // The call found no relay left to try.
  void onCreateChannel();
  void onRequestKavList();
  void onNetworkChanged(bool ipv6OnlyChanged, int32_t oldType, int32_t newType);
  void onRenewKey(const std::string& key);

  void startJob(Job job);
  void onJobTimer(Job job);
  void askServers(Job job);
  bool canAsk(Job job) const;
  bool selectServer(ip::sockaddr_t& server);
  bool openSocket();
  void onTcpLinkState(bool connected);

  // 0, or the transport's error.
  int sendRequest(Job job, const ip::sockaddr_t& server, Transport transport);
  template <class Request, class Body>
  int send(const Body& body, const ip::sockaddr_t& server, Transport transport);

  template <class Answer>
  void onCreateChannelRes(const Answer& answer, const ip::sockaddr_t* from, bool isDatagram);
  template <class Answer>
  void onGetKavRes(const Answer& answer, const ip::sockaddr_t* from, bool isDatagram);
  void onSuccess(KavcEventData& event, uint16_t configuredRelayPort);
  void onFailure(const KavcEventData& event);
  void publish(const KavcEventData& event) const;
  int32_t sinceJoin() const;

  CallContext& call_;
  sigslot::signal<const KavcEventData&>* const kavcEvent_;
  // A network change repeats only a kind of job that this client is ever asked for.
  const bool repeatsChannel_;
  const bool repeatsRelayList_;
  KavcServerPool pool_;
  event_dispatcher dispatcher_;
  udp_server socket_;
  KavcTcpLink tcpLink_;
  std::unique_ptr<event_timer> jobTimer_;  // outlasts its job until no server owes an answer
  std::unique_ptr<dns_request_handle> hostLookup_;
  SinkHandle renewKeySink_;

  CreateChannelBody channel_;     // what a create-channel request asks
  Job job_ = Job::createChannel;  // the running one, or else the last
  bool running_ = false;
  uint32_t successCount_ = 0;
  uint64_t requestStartMs_ = 0;
  lifetime lifetime_;
};

}  // namespace sorvan
