// What the engine tells the report service about a call.

include "report_header.thrift"

namespace cpp io.sorvan.pelvar

struct KavsdkCounterItem {
  1: optional string name  // unused
  2: optional i64 lts  // unused
  3: optional i32 value
  4: optional i32 id
  5: optional i32 tagErrorCode  // the error that `value` counts
}

// Counters of the call, or of the remote user that the header names as its peer.
struct KavsdkCounter {
  1: optional report_header.KavsdkHeader header
  2: optional list<KavsdkCounterItem> items
}

// The application joins a channel.
struct KavsdkSession {
  1: optional report_header.KavsdkHeader header
  5: optional string vk  // vendor key
  6: optional string ver  // our version
  7: optional i32 net1  // network type
  8: optional i32 net2  // unused
  9: optional string localIp
  10: optional string ssid
  11: optional string bssid
  12: optional i32 siglevel
  13: optional i32 rssi  // mobile networks only
  14: optional i32 os1
  15: optional string did  // device id
  16: optional i32 pnq
  17: optional i32 lost
  18: optional string info
  19: optional string lsid  // an earlier call that never ended
  20: optional i32 channelMode
  21: optional string cheVer  // the media library's version
  22: optional i32 sdkBuildNumber
  23: optional i32 cheBuildNumber
  24: optional string fsid  // an earlier call that never joined
  25: optional i32 channelProfile
  26: optional i32 netSubType
  27: optional i32 clientType
}

// The outcome of one directory request.
struct KavsdkKavc {
  1: optional report_header.KavsdkHeader header
  5: optional i32 ec  // our error code
  6: optional i32 sc  // the server's
  7: optional string serverIp
  8: optional bool firstSuccess
  9: optional i32 responseTime  // ms
  10: optional list<string> serverIpList  // those that did not answer
  11: optional string ssid
  12: optional string bssid
}

// A relay session logged in, was refused or lost its server.
struct KavsdkKav {
  1: optional report_header.KavsdkHeader header
  5: optional i32 ec  // our error code
  6: optional i32 sc  // the server's
  7: optional string serverIp
  8: optional list<string> kavList  // unused
  9: optional bool firstSuccess
  10: optional i32 channelCount  // links that carry the call
  11: optional i32 responseTime  // ms
}

// The channel is left.
struct KavsdkQuit {
  1: optional report_header.KavsdkHeader header
}

// The call's first remote user appeared.
struct KavsdkPeer {
  1: optional report_header.KavsdkHeader header
  2: optional i64 peerUid
}

// The first local video frame.
struct KavsdkViLocalFrame {
  1: optional report_header.KavsdkHeader header
  2: optional i32 height
  3: optional i32 width
}

// A remote user's first video frame.
struct KavsdkViRemoteFrame {
  1: optional report_header.KavsdkHeader header
  2: optional i64 peerUid
  3: optional i32 height
  4: optional i32 width
  5: optional string codec  // unused
}

// The application rates the call whose session id is in the header.
struct KavsdkRating {
  1: optional report_header.KavsdkHeader header
  2: optional string vk  // vendor key
  3: optional i32 rating
  4: optional string description
}

// The network changed during a call.
struct KavsdkNetworkInformation {
  1: optional report_header.KavsdkHeader header
  2: optional i32 networkType
  3: optional i32 networkSubType
  4: optional string localIp
  5: optional string ssid
  6: optional string bssid
  7: optional i32 siglevel
  8: optional i32 rssi
}

// The milestones of the peer-to-peer path follow, each with the times of those before it.
struct KavsdkP2POpen {
  1: optional report_header.KavsdkHeader header
}

struct KavsdkP2PJoinIce {
  1: optional report_header.KavsdkHeader header
  2: optional i64 peerUid
  3: optional i64 openTs
  4: optional map<string, string> externalAddresses
  5: optional list<string> localAddress
}

struct KavsdkP2PStartStun {
  1: optional report_header.KavsdkHeader header
  2: optional i64 peerUid
  3: optional i64 openTs
  4: optional i64 joinIceTs
}

struct KavsdkP2PSuccStun {
  1: optional report_header.KavsdkHeader header
  2: optional i64 peerUid
  3: optional i64 openTs
  4: optional i64 joinIceTs
  5: optional i64 startStunTs
  6: optional i32 peerIP  // unused
  7: optional i16 peerPort  // unused
  8: optional string peerAddr
}

struct KavsdkP2PSendDataBeginning {
  1: optional report_header.KavsdkHeader header
  2: optional i64 peerUid
  3: optional i64 openTs
  4: optional i64 joinIceTs
  5: optional i64 startStunTs
  6: optional i64 succStunTs
}

// The send path changed between relay and peer-to-peer.
struct KavsdkP2PSwitch {
  1: optional report_header.KavsdkHeader header
  2: optional i16 status
  3: optional i64 reportTs
}

struct KavsdkP2PStunStat {
  1: optional report_header.KavsdkHeader header
  2: optional i16 code
  3: optional string stunId
  4: optional string resource
  5: optional string fromId
  6: optional string toId
  7: optional string sourceIp
  8: optional string destIp
}

// The network observer's payloads, opaque here. The later two carry theirs as a list, which encodes differently.
struct KavsdkNetOb2 {
  1: optional report_header.KavsdkHeader header
  2: optional binary payload
}

struct KavsdkNetOb3 {
  1: optional report_header.KavsdkHeader header
  2: optional list<i8> payload
}

struct KavsdkNetOb4 {
  1: optional report_header.KavsdkHeader header
  2: optional list<i8> payload
}

// The service knows the remaining records, but the engine sends none of them.
struct KavsdkChan {
  1: optional report_header.KavsdkHeader header
  5: optional i32 chm
}

struct KavsdkACodec {
  1: optional report_header.KavsdkHeader header
  2: optional string codec
  3: optional i32 frames
  4: optional i32 interleaves
}

struct KavsdkNetOb {
  1: optional report_header.KavsdkHeader header
  2: optional binary payload
}

struct KavsdkErrorCodeItem {
  1: i64 lts
  2: i32 error
}

struct KavsdkErrorCode {
  1: optional report_header.KavsdkHeader header
  2: optional list<KavsdkErrorCodeItem> errorList
}
