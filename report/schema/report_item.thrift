// The envelope of every report. Field ids and types, here and in the included files, are the report service's.

include "call_records.thrift"
include "gateway_records.thrift"

namespace cpp io.sorvan.pelvar

// Not sent by the engine.
struct EncryptedItem {
  1: optional i32 encType
  2: optional binary key1
  3: optional binary key2
  4: optional binary key3
  5: optional binary key4
  10: optional binary payload
}

// Exactly one member is present, and `uri` is its field id.
struct ReportItem {
  1: i32 uri
  900: optional EncryptedItem encryptedItem
  1000: optional call_records.KavsdkCounter kavsdkCounter
  1001: optional call_records.KavsdkSession kavsdkSession
  1002: optional call_records.KavsdkKavc kavsdkKavc
  1003: optional call_records.KavsdkKav kavsdkKav
  1004: optional call_records.KavsdkChan kavsdkChan
  1005: optional call_records.KavsdkQuit kavsdkQuit
  1006: optional call_records.KavsdkPeer kavsdkPeer
  1007: optional call_records.KavsdkViLocalFrame kavsdkViLocalFrame
  1008: optional call_records.KavsdkViRemoteFrame kavsdkViRemoteFrame
  1009: optional call_records.KavsdkRating kavsdkRating
  1010: optional call_records.KavsdkACodec kavsdkACodec
  1011: optional call_records.KavsdkNetOb kavsdkNetOb
  1012: optional call_records.KavsdkP2PStartStun kavsdkStartStun
  1013: optional call_records.KavsdkP2PSendDataBeginning kavsdkSendDataBeginning
  1014: optional call_records.KavsdkP2PJoinIce kavsdkJoinIce
  1015: optional call_records.KavsdkP2PSuccStun kavsdkSuccStun
  1016: optional call_records.KavsdkP2POpen kavsdkP2POpen
  1017: optional call_records.KavsdkErrorCode kavsdkErrorCode
  1018: optional call_records.KavsdkP2PSwitch kavsdkP2PSwitch
  1019: optional call_records.KavsdkP2PStunStat kavsdkP2PStunStat
  1020: optional call_records.KavsdkNetworkInformation kavsdkNetworkInformation
  1021: optional call_records.KavsdkNetOb2 kavsdkNetOb2
  1022: optional call_records.KavsdkNetOb3 kavsdkNetOb3
  1023: optional call_records.KavsdkNetOb4 kavsdkNetOb4
  2000: optional gateway_records.Kavb2s kavB2s
  2001: optional gateway_records.WrtcBrowser2Gateway wrtcBrowser2Gateway
  2002: optional gateway_records.WrtcProfile wrtcProfile
  2003: optional gateway_records.WrtcPubStream wrtcPubStream
  2004: optional gateway_records.WrtcUnpubStream wrtcUnpubStream
  2005: optional gateway_records.WrtcSubStream wrtcSubStream
  2006: optional gateway_records.WrtcUnsubStream wrtcUnsubStream
}
