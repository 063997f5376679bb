// What gateways tell the report service. They share the engine's envelope, but the engine sends none of them.

include "report_header.thrift"

namespace cpp io.sorvan.pelvar

struct Kavb2s {
  1: optional i32 vid
  2: optional i64 cid
  3: optional i64 uid
  4: optional i32 kav_id
  5: optional i32 source_ip
  6: optional i16 source_port
  7: optional i32 dest_ip
  8: optional i16 dest_port
  9: optional i16 delay
  10: optional i16 jitter100
  11: optional i16 jitter95
  12: optional i16 jitter90
  13: optional i16 lost_ratio
  14: optional i16 lost_ratio2
  15: optional i16 lost_ratio3
  16: optional i64 lts
}

struct WrtcBrowser2Gateway {
  1: optional i32 vid
  2: optional i64 cid
  3: optional i64 uid
  4: optional i32 kav_id
  5: optional i32 source_ip
  6: optional i16 source_port
  7: optional i32 dest_ip
  8: optional i16 dest_port
  9: optional i16 delay
  10: optional i16 jitter100
  11: optional i16 jitter95
  12: optional i16 jitter90
  13: optional i16 lost_ratio
  14: optional i16 lost_ratio2
  15: optional i16 lost_ratio3
  16: optional i64 lts
}

struct WrtcProfile {
  1: optional report_header.KavsdkHeader header
  2: optional i16 framerate
  3: optional i32 bitrate
  4: optional i32 width
  5: optional i32 height
}

struct WrtcPubStream {
  1: optional report_header.KavsdkHeader header
  2: optional bool audio
  3: optional bool video
}

struct WrtcUnpubStream {
  1: optional report_header.KavsdkHeader header
}

struct WrtcSubStream {
  1: optional report_header.KavsdkHeader header
  2: optional i64 peerUid
}

struct WrtcUnsubStream {
  1: optional report_header.KavsdkHeader header
  2: optional i64 peerUid
}
