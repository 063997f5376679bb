// The ways in for documents: the cache file, policies and parameters.
#include "commons/time/clock.h"
#include "report/policy/policy_document.h"
#include "report/schema/cache_document_types.h"
#include "report/schema/record_codec.h"
#include "standins/services/policy_server.h"
#include "tests/fuzz/modes.h"
#include "tests/fuzz/stage.h"

namespace sorvan::test::fuzz {
namespace {

using enum Action;

// Serves as packed policy, cached policy and configuration file alike. The proofs of the cache and
// policy modes look for a channel profile in the log, so a change here can make the fuzzer quit at
// its start.
constexpr char kPolicy[] = R"({"configVersion":3,"rtc.channel_profile":2,"che.audio.recap.interval":{"a":[1]}})";
constexpr char kRule[] = R"({"verdon":"default","version":"default","local_net_type":"NULL","peer_net_type":"NULL",)"
                         R"("codec":"OPUS","lost_3rd_min":0,"lost_3rd_max":99,"frame_count":4,"frame_interleave":2,)"
                         R"("silence_duration":1,"min_jitter":300})";

// Every key that the library knows, in groups.
std::vector<std::string> parameterObjects() {
  const std::string rules = std::string("[") + kRule + "]";
  // Literals with no comma between them join into one object, so a stray comma would cut an object
  // into two broken halves. There are 13 objects.
  return {
      R"({"rtc.audio.mute_me":true,"rtc.audio.mute_peers":true,"rtc.audio.mute_peer":{"uid":22,"mute":true}})",
      R"({"rtc.audio.codec":"OPUS","rtc.audio.dtx":1,"rtc.audio.frames_per_packet":2,)"
      R"("rtc.audio.interleaves_per_packet":1,"rtc.audio.min_playout_delay":50,"rtc.audio.max_playout_delay":900})",
      R"({"rtc.video.mute_me":true,"rtc.video.mute_peers":true,"rtc.video.mute_peer":{"uid":22,"mute":true}})",
      R"({"rtc.video.enabled":true,"rtc.video.preview":true,"rtc.video.capture":false})",
      R"({"rtc.video.enabled":true,"rtc.video.bitrate_limit":200,"rtc.video.profile":20,"rtc.video.codec":"VP8"})",
      R"({"rtc.video.request_stream":{"uid":22,"stream":1},"rtc.channel_profile":1,"rtc.resend":false})",
      R"({"rtc.connection_lost_period":1000,"rtc.peer.offline_period":1000,"rtc.transport_vendor_message":true})",
      R"({"rtc.kavc_list":["127.0.0.10"],"rtc.kavc_port":8000,"rtc.kav_list":["127.0.0.12"],"rtc.kav_port":4001})",
      R"({"rtc.channel_mode":3,"rtc.ice_list":["127.0.0.21"],"rtc.ice_list2":{"ice1":"127.0.0.21,::1"}})",
      R"({"rtc.lastmile_test":true,"rtc.renew_dynamic_key":"key","rtc.encryption.master_key":"secret"})",
      R"({"rtc.audio_quality_indication":false,"rtc.transport_quality_indication":true,"rtc.compatible_mode":false,)"
      R"("rtc.client_type":2,"rtc.log_file":"engine.log","rtc.log_filter":2063})",
      R"({"che.audio.volume_indication":{"interval":200,"smooth":3},"che.audio.codec.name":"OPUS","che.x":1.5})",
      R"({"rtc.netob":{"version":"1","allowDualLink":true,"goodDaulLink":5,"badDUalLink":20,"dravel":)" + rules +
          R"(,"dravelVideo":)" + rules + R"(,"dravelPoorDev":)" + rules + "}}",
  };
}

std::string fullCache(int64_t policyExpiry) {
  using namespace rtc::cache;
  // Addresses are numbers in the older list and text in the newer one, where an IPv6 address fits
  // too.
  DnsItem older;
  older.__set_ipList({1, 2});
  DnsItem2 newer;
  newer.__set_ipList({"127.0.0.10", "::1"});
  Policy policy;
  policy.__set_expired(policyExpiry);
  // Scrambled with the same kScramble that HostileServices::settings() hands to the engine; the
  // two must agree for the policy to be read back.
  policy.__set_params(encodeParams(kPolicy, kScramble));

  CacheDocument document;
  document.__set_dnsList({{kBssid, {{kDirectoryName, older}}}});
  document.__set_dnsList2({{kBssid, {{kDirectoryName, newer}, {kReportName, newer}}}});
  document.__set_lastSid("the call in progress");
  document.__set_failedSid("the call that failed");
  document.__set_policy(policy);
  return encodeRecord(document);
}

// The engine asks for the device index, the global, the vendor's and the version's document, and then the device's.
Steps fetch(const Step& index, const Step& document) {
  const Step plain{policyJson, "{}"};
  // The answers go out in this order whatever is asked, so each must stand at the place of its
  // request: the given document is the global one, and kPolicy the version's.
  return {{cacheFile, ""}, index, document, plain, {policyJson, kPolicy}, plain};
}

}  // namespace

Seeds cacheSeeds() {
  // Expires 600 seconds after the clock's present time, so the policy is still valid when the seed
  // is played at the start of the run.
  const Step current{cacheFile, fullCache(static_cast<int64_t>(now_seconds()) + 600)};
  return {
      {.network = Network::wifi, .steps = {current, {useHostNames}, {join}, {leave}, {restart}}},
      {.setup = Setup::kFullLog,
       .network = Network::wifi,
       .steps = {current, {useHostNames}, {sendReport, "a report"}}},
      {.steps = {current, {restart}, {suspend, "\2"}}},
      {.steps = {{wait}, current, {restart}}},
      {.steps = {{cacheFile, fullCache(0)}, {join}, {restart}}},
  };
}

Seeds policySeeds() {
  const Step index{policyJson, R"({"":"any.tpf","Linux":"linux.tpf"})"};
  // Sent as a webBody, this gives the same answer as policyJson with kPolicy, which perform()
  // packs in the same way. But mutations land in the packed file here, and there in the JSON
  // before it is packed.
  const std::string file = standin::policyFile(kPolicy, kScramble);
  // Goes out as a raw stream because webBody always writes a Content-Length. One chunk of 2 bytes,
  // ab, is followed by the empty chunk that ends the body.
  const Step chunked{stream, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n"};
  const Step redirect{stream, "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.41:8080/a\r\nContent-Length: 0\r\n\r\n"};
  const Step missing{stream, "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n"};
  Seeds seeds = {
      {.steps = fetch(index, {webBody, file})},
      {.steps = fetch(missing, redirect)},
      {.steps = {{cacheFile, ""}, chunked, {hangUp}, {suspend, "\1"}, missing}},
      {.steps = {{cachedPolicy, kPolicy}, {join}, {suspend, "\7"}, index, {leave}, {restart}}},
  };
  for (const std::string& parameters : parameterObjects()) {
    // Each object takes the place of the global document, and the join that follows lets its
    // settings meet a call. With 13 objects the mode has 17 seeds.
    seeds.push_back({.steps = fetch(index, {policyJson, parameters})});
    seeds.back().steps.push_back({join, "", 100});
  }
  return seeds;
}

Seeds parameterSeeds() {
  // Starts with a bracket and not a brace, so damaged() does not take it for JSON and overwrites
  // its bytes as it would a packet's.
  const Step ask{getParameters, R"(["rtc.call_id","rtc.netob","rtc.kav_list","rtc.video.profile","rtc.audio.codec",)"
                                R"("che.audio.get_playback_device_name:[0]","che.audio.enum_playback"])"};
  // In the last of these seeds the web answers follow the parameter that calls for them, and the
  // body 1 is the status in this mode's proof.
  Seeds seeds = {
      {.steps = {{getParameters, R"(["rtc.addref_media_engine"])"},
                 ask,
                 {getParameters, R"(["rtc.delref_media_engine"])"}}},
      {.setup = Setup::kVideo,
       .steps = {{mergeProfile, R"({"audioEngine":{"qoapp":true,"maxBitRateSupported":200000}})"},
                 {setParameters, R"({"rtc.channel_profile":2,"rtc.video.profile":40})"},
                 {join, "", 100}}},
      {.steps = {{configFile, kPolicy}, {startEchoTest}, ask, {stopEchoTest}}},
      {.steps = {{join},
                 {setParameters, R"({"rtc.api.query_recording_service_status":true})"},
                 {webBody, "127.0.0.41:8080"},
                 {webBody, "1"},
                 {setParameters, R"({"rtc.api.start_recording_service":"key","rtc.api.stop_recording_service":"key"})"},
                 {webBody, ""}}},
  };
  for (const std::string& parameters : parameterObjects()) {
    // Every object is tried twice: before a call, with 2100 ms for it to act, and in the middle of
    // one. That adds 26 seeds to the 4 above.
    seeds.push_back({.steps = {{setParameters, parameters}, {join, "", 2100}, {leave}}});
    seeds.push_back({.setup = Setup::kVideo, .steps = {{join}, {control, "a user"}, {setParameters, parameters}, ask}});
  }
  return seeds;
}

}  // namespace sorvan::test::fuzz
