// What the application's thread asks of the worker. Commands travel packed, through a queue, and never leave the
// process.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "commons/packet/packet.h"

namespace sorvan {

struct CmdStartService : packet_of<CmdStartService, Service::command, 1> {
  std::string configDir;
  std::string dataDir;

  static auto fields(auto& self) { return std::tie(self.configDir, self.dataDir); }
};

struct CmdStopService : packet_of<CmdStopService, Service::command, 2> {};

struct CmdJoinChannel : packet_of<CmdJoinChannel, Service::command, 3> {
  uint64_t joinTime = 0;   // tick_ms() of the application's call
  std::string channelKey;  // the worker puts the vendor key in place of an empty one
  std::string channelName;
  std::string info;
  uint32_t uid = 0;

  static auto fields(auto& self) {
    return std::tie(self.joinTime, self.channelKey, self.channelName, self.info, self.uid);
  }
};

struct CmdLeaveChannel : packet_of<CmdLeaveChannel, Service::command, 4> {};

struct CmdSetParameters : packet_of<CmdSetParameters, Service::command, 5> {
  std::string parameters;  // a JSON object

  static auto fields(auto& self) { return std::tie(self.parameters); }
};

// Its sender waits for the answer.
struct CmdGetParameters : packet_of<CmdGetParameters, Service::command, 6> {
  std::string keys;  // a JSON array

  static auto fields(auto& self) { return std::tie(self.keys); }
};

struct CmdEchoTest : packet_of<CmdEchoTest, Service::command, 9> {
  bool start = false;

  static auto fields(auto& self) { return std::tie(self.start); }
};

struct CmdCallRate : packet_of<CmdCallRate, Service::command, 10> {
  std::string callId;
  int32_t rating = 0;
  std::string description;

  static auto fields(auto& self) { return std::tie(self.callId, self.rating, self.description); }
};

struct CmdSetProfile : packet_of<CmdSetProfile, Service::command, 11> {
  std::string profile;  // JSON
  bool merge = false;   // else it replaces the engine profile

  static auto fields(auto& self) { return std::tie(self.profile, self.merge); }
};

// Its sender waits for the answer.
struct CmdGetProfile : packet_of<CmdGetProfile, Service::command, 12> {};

// A network_info_t, less its list of addresses.
struct CmdNetworkInfo : packet_of<CmdNetworkInfo, Service::command, 13> {
  std::string ipv4;
  std::string ipv4_gateway;
  std::string ipv6;
  std::string ipv6_gateway;
  int32_t type = 0;
  int32_t subtype = 0;
  int32_t level = 0;
  int32_t rssi = 0;
  int32_t asu = 0;
  std::string ssid;
  std::string bssid;

  static auto fields(auto& self) {
    return std::tie(self.ipv4, self.ipv4_gateway, self.ipv6, self.ipv6_gateway, self.type, self.subtype, self.level,
                    self.rssi, self.asu, self.ssid, self.bssid);
  }
};

struct CmdSetVideoCanvas : packet_of<CmdSetVideoCanvas, Service::command, 14> {
  uint32_t uid = 0;
  uint64_t view = 0;  // the value of the window handle
  int32_t renderMode = 0;

  static auto fields(auto& self) { return std::tie(self.uid, self.view, self.renderMode); }
};

struct CmdVendorMessage : packet_of<CmdVendorMessage, Service::command, 15> {
  std::string data;

  static auto fields(auto& self) { return std::tie(self.data); }
};

struct CmdReportMessage : packet_of<CmdReportMessage, Service::command, 16> {
  std::string data;
  int32_t reserved = 0;

  static auto fields(auto& self) { return std::tie(self.data, self.reserved); }
};

struct CmdWebAgentVideoStats : packet_of<CmdWebAgentVideoStats, Service::command, 17> {
  uint32_t uid = 0;  // the peer that the figures are about
  int32_t stat1 = 0;
  int32_t stat2 = 0;
  int32_t stat3 = 0;
  int32_t stat4 = 0;

  static auto fields(auto& self) { return std::tie(self.uid, self.stat1, self.stat2, self.stat3, self.stat4); }
};

}  // namespace sorvan
