// What the report records have in common.

namespace cpp io.sorvan.pelvar

// Whose record it is, and when it was made.
struct KavsdkHeader {
  1: optional string sid  // session id
  2: optional string cname  // channel name
  3: optional i64 cid  // the directory's id of the channel
  4: optional i64 lts  // wall-clock ms
  5: optional string ip  // unused
  6: optional i64 uid
  7: optional bool success
  8: optional i64 elapse  // ms since the call began
  9: optional i64 peer  // the remote user that the record is about
}
