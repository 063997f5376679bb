// What the engine remembers between runs, and the policy files that it fetches.

namespace cpp sorvan.rtc.cache

// An older form of DnsItem2.
struct DnsItem {
  1: i64 expired
  2: list<i32> ipList
}

// The addresses of one host name.
struct DnsItem2 {
  1: i64 expired  // wall-clock seconds; 0 for never
  2: list<string> ipList
}

// The policy that was stored last.
struct Policy {
  1: i64 expired  // wall-clock seconds
  2: optional string params  // JSON, compressed and scrambled
}

// The whole cache file.
struct CacheDocument {
  1: optional map<string, map<string, DnsItem>> dnsList  // never filled, but kept as it was read
  2: optional string lastSid  // the call in progress
  3: optional string failedSid  // the last call, when it never joined
  4: optional Policy policy
  5: optional map<string, map<string, DnsItem2>> dnsList2  // by network, then by host name
}

// A policy file as the policy service sends it.
struct PolicyDocument {
  1: i32 version
  2: optional string params  // JSON, compressed and scrambled
}
