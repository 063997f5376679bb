// The ways into a call that stands: through a relay, and on the direct path.
#include "media/packets/audio_codec_id.h"
#include "media/packets/control_packets.h"
#include "media/packets/observation_packets.h"
#include "sessions/packets/ice_packets.h"
#include "sessions/packets/media_packets.h"
#include "sessions/packets/relay_packets.h"
#include "sessions/packets/relay_report_packets.h"
#include "standins/media_engine/payload.h"
#include "tests/fuzz/modes.h"
#include "tests/fuzz/packed.h"
#include "tests/fuzz/stage.h"

namespace sorvan::test::fuzz {
namespace {

using enum Action;
using standin::MediaKind;

// Media packets carry 16 bits of the time, so the tick is cut to its lower half.
constexpr auto kTs = static_cast<uint16_t>(kOpeningTick);
// Offsets into the packed bytes, where a repeated step counts up a number. They have to follow the
// packet layout, or repeats would change some other field.
constexpr uint8_t kUidAt = 10;  // in every media packet
constexpr uint8_t kSeqAt = 14;
constexpr uint8_t kWatching = Setup::kVideo | Setup::kAudience;
constexpr uint8_t kPresenting = Setup::kVideo | Setup::kBroadcaster | Setup::kSendsMedia;
constexpr uint8_t kVerboseVideo = Setup::kVideo | Setup::kFullLog;

// Every link counts as lossy and as good, so that a second one is opened and closed again and again.
constexpr char kRestlessTactics[] = R"({"rtc.netob":{"allowDualLink":true,"goodDaulLink":101,"badDUalLink":0,)"
                                    R"("dravel":[{"verdon":"default","version":"default","lost_3rd_max":99}]}})";

// The left side is taken by value, so the shared lists stay unchanged when seeds are built from
// them. A single step must be wrapped in Steps first.
Steps operator+(Steps first, const Steps& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The stand-in media library reports on a user only when it can verify what that user sends.
std::string payloadOf(MediaKind kind) {
  return standin::makePayload(
      {.sender = 999, .sequence = 1, .width = 320, .height = 180, .kind = kind, .packetCount = 1});
}

// The sequence number and time set here are where flow() starts counting. Used as single steps,
// packets made from this body all have the same number.
AudioDataBody audio() {
  return {.uid = kPeerUid, .seq = 1, .ts = kTs, .codec = AudioCodecId::kOpus, .payload = payloadOf(MediaKind::audio)};
}

VideoDataBody video() {
  return {.uid = kPeerUid, .seq = 1, .ts = kTs, .mark1 = 1, .payload = payloadOf(MediaKind::video)};
}

LayeredVideoBody layeredVideo() { return {.uid = kPeerUid, .ts = kTs, .payload = payloadOf(MediaKind::video)}; }
// Takes any bytes as its payload: media, plain text, or another packet already packed.
SequencedBody sequenced(std::string payload) { return {.uid = kPeerUid, .seq = 1, .ts = kTs, .payload = payload}; }

// Media packets that are `intervalMs` apart, with every `step`th sequence number.
Step flow(Action from, std::string packet, uint16_t count, uint16_t intervalMs, uint16_t step = 1) {
  // One 32-bit addend moves two neighbouring fields: the lower half goes to the sequence number
  // and the upper half to the time behind it. For 80 ms and step 2 it is 80 << 16 | 2, or
  // 0x00500002. The time thus advances in line with the pause between packets, while a step above
  // 1 looks like loss.
  return {from, packet, intervalMs, count, kSeqAt, uint32_t{intervalMs} << 16 | step};
}

// The same signals for each channel that can carry them, chosen by `via`. Each mute is followed by
// its unmute, so later steps don't meet a muted user, and PQuit is last because the others need a
// user who is still there.
Steps controls(Action via) {
  return {
      {via, packed<PPeerState>([](auto& state) { state.state = PPeerState::kVideoEnabled, state.networkType = 2; })},
      {via, packed<PMuteAudio>()},
      {via, packed<PUnmuteAudio>()},
      {via, packed<PMuteVideo>()},
      {via, packed<PUnmuteVideo>()},
      {via, packed<PVideoRtcp>([](auto& message) { message.rtcp = payloadOf(MediaKind::rtcp); })},
      {via, packed<PAudioData_v2>(audio())},
      {via, packed<PUnsupportedAudioCodec>(CodecFallbackBody{{AudioCodecId::kOpus}})},
      {via, packed<PUnsupportedVideoCodec>(CodecFallbackBody{{PUnsupportedVideoCodec::kBaseCodec}})},
      {via, packed<PQuit>()},
  };
}

// The retransmitted forms repeat the body of the originals, sequence number included, so they
// arrive as duplicates. The last two entries wrap a whole control packet, one in a numbered body
// and one in a plain envelope, and so lead from the media path into the handling of controls.
Steps everyFormOfMedia() {
  return {
      {fromRelay, packed<PAudioData_v2>(audio())},
      {fromRelay, packed<PAudioRexferRes_v2>(audio())},
      {fromRelay, packed<PVideoData3>(video())},
      {fromRelay, packed<PVideoRexferRes_v3>(video())},
      {fromRelay, packed<PVideoDataHigh>(layeredVideo())},
      {fromRelay, packed<PVideoDataLow>(layeredVideo())},
      {fromRelay, packed<PVideoDataMedium>(layeredVideo())},
      {fromRelay, packed<PVideoData>(sequenced(payloadOf(MediaKind::video)))},
      {fromRelay, packed<PVendorData>(sequenced("a message"))},
      {fromRelay, packed<PBroadcastPacket3>(sequenced(packed<PMuteAudio>()))},
      {fromRelay, packed<PBroadcastPacket>(EnvelopeBody{.uid = kPeerUid, .payload = packed<PMuteVideo>()})},
  };
}

Steps requests() {
  // Three numbers from the very start, which may have been sent, and one far from them.
  const RexferReqBody missing{.uid = kPeerUid, .peer = kOwnUid, .seqs = {0, 1, 2, 40'000}};
  return {
      {fromRelay, packed<PAudioRexferReq_v2>(missing)},
      {fromRelay, packed<PVideoRexferReq_v3>(missing)},
      {fromRelay, packed<PVideoSwitchStreamReq>([](auto& request) { request.from = kPeerUid, request.to = kOwnUid; })},
      {fromRelay, packed<PStreamSubscriptionRes>()},
      {fromRelay, packed<PVideoBitrateRes>()},
      {fromStranger, packed<PAudioRexferReq_v2>(missing)},
  };
}

// The script can give different relays different results: one seed silences the relays, then
// answers 2 from the first and 0 from the second.
std::string loginAnswer(uint32_t result) {
  return packed<PLoginKavRes_v2>([&](auto& answer) { answer.res = result; });
}

// Each time, the server has heard less of what the user has sent.
Step lossyPongs(Action from) {
  // Where clientTx lies in the packed pong, a different place from the sequence number of media
  // packets.
  constexpr uint8_t kClientTxAt = 16;
  const auto fill = [](PPong1_v3& pong) {
    // All three start equal. Each repeat then adds 100 to clientTx while serverRx stays at 100, so
    // the apparent loss grows by 100 packets every 2000 ms.
    pong.clientTx = pong.serverRx = pong.serverTx = 100;
    pong.echoedTs = kOpeningTick;
    pong.peerRtt = {{kPeerUid, 80}};
  };
  return {from, packed<PPong1_v3>(fill), 2000, 4, kClientTxAt, 100};
}

// Both describe our own uid, that is, what the server makes of our sending, so they are played in
// a setup that sends media.
Steps serverReports() {
  const auto speaker = [](PSpeakerReport& report) {
    report.uid = kOwnUid;
    report.stat = {.window = {.expected = 100, .duration = 2000}, .j95 = 700, .history = {1, 2}, .lost = 30};
  };
  const auto presenter = [](PPresenterReport& report) {
    report.uid = kOwnUid;
    report.entries = {{.loss = 20, .cleanKbps = 300, .lossyKbps = 100}};
  };
  return {{fromRelay, packed<PSpeakerReport>(speaker)}, {fromRelay, packed<PPresenterReport>(presenter), 1000, 2}};
}

Steps observations() {
  using namespace rtc::netob;
  // Summaries are numbered at the place where media packets have their uid, so kSeqAt would not do
  // here. The audio summary counts up by 1 every 2000 ms.
  constexpr uint8_t kObservationSeqAt = 10;
  const auto audioSummary = [](p_lastmile_ob& summary) {
    summary.uid = kPeerUid;
    summary.sPkCount = summary.rPkCount = 100;
    summary.netType = 2;
    summary.PkLst = summary.frameLst = summary.dQos = 25;
  };
  const auto videoSummary = [](p_lastmile_video_ob& summary) {
    summary.uid = kPeerUid;
    summary.received = {.lost3rd = 25, .kbps = 100, .fps = 10, .packets = 50};
  };
  return {{observation, packed<p_lastmile_video_ob>(videoSummary)},
          {observation, packed<p_lastmile_ob>(audioSummary), 2000, 3, kObservationSeqAt, 1}};
}

// Packets about a direct path name the channel by this text, so it has to be composed from the
// same key and name that the scripts join with. These strings are filled during static
// initialization, so p2pSeeds() must not be called from the initializer of another source file.
const std::string kResource = std::string(kEngineKey) + '-' + kChannelName;
// A process keeps the id of its first direct path, and the first script to be played is a seed that joins at once.
const std::string kOwnId = "peer-" + std::to_string(kOpeningTick);
const std::string kPeerId = "peer-2";

// Fills in what the replies to our own requests have in common, and lists both ends as peers. It
// serves as a complete filler for the pong, and as the first half of the join reply.
template <class Packet>
void addressToUs(Packet& message) {
  message.resource = kResource;
  message.peerId = kOwnId;
  message.uid = kOwnUid;
  message.peers = {{kOwnId, kOwnUid}, {kPeerId, kPeerUid}};
}

Step joinReply() {
  return {fromIce, packed<p_join_ice3_reply>([](p_join_ice3_reply& reply) {
            addressToUs(reply);
            // An address from a block reserved for documentation, so it belongs to no real host.
            reply.publicAddress = {"192.0.2.1", {4000}};
          })};
}

// Told from our side: we are "from" and the peer is "to". The second address has no ports, which
// covers an entry that offers nothing to connect to.
Step introduction() {
  return {fromIce, packed<p_start_stun3>([](p_start_stun3& start) {
            start.resource = kResource;
            start.fromId = kOwnId;
            start.stunId = "1";
            start.toId = kPeerId;
            start.toAddresses = {{kPeerHost, {kPeerPort}}, {"::1", {}}};
            start.fromUid = kOwnUid;
            start.toUid = kPeerUid;
            start.rtt = 100;
            start.detail = {{p_start_stun3::kPathModeKey, "3"}, {p_start_stun3::kDisabledKey, "0"}};
          })};
}

// Plays the whole exchange in its order: join, the server's replies, the introduction of the peer,
// then the probes. directMedia() and the direct controls build on it and are appended to it.
Steps directPath() {
  // Here the peer is the sender, so its ids come first, the reverse of introduction(). One body
  // does for both the ping and the pong.
  const PeerProbeBody probe{kResource, kPeerId, kOwnId, kPeerUid, kOwnUid, kOpeningTick};
  return {{join},
          joinReply(),
          {fromIce, packed<p_pong_ice2>(addressToUs<p_pong_ice2>)},
          introduction(),
          {fromPeer, packed<p_ping_peer2>(probe), 10},
          {fromPeer, packed<p_pong_peer2>(probe)}};
}

Steps directMedia() {
  const auto directAudio = [](PAudioData_p2p& message) {
    message.uid = kPeerUid;
    message.flags = PAudioData_p2p::kRegular;
    message.payload = payloadOf(MediaKind::audio);
  };
  // The video leaves out every other sequence number. At the end the same video packet comes from
  // a stranger's address, which checks that media is not tied to the uid alone.
  return {flow(fromPeer, packed<PAudioData_p2p>(directAudio), 3, 20),
          flow(fromPeer, packed<PVideoData3>(video()), 3, 60, 2),
          {fromPeer, packed<PVideoDataHigh>(layeredVideo()), 200},
          {fromPeer, packed<PVendorData>(sequenced("a message"))},
          {fromStranger, packed<PVideoData3>(video())}};
}

}  // namespace

// Each seed pairs a setup with a script, built from the pieces above so that one change to a
// packet reaches all of them. Setups without a list of flags keep their defaults.
Seeds relaySeeds() {
  const Steps joined = {{join}};
  const Steps left = {{leave}};
  // At 80 ms apart, 60 packets last nearly five seconds, long enough for repeated measurements of
  // the loss. Audio lacks every other number and video two out of three.
  const Step lossyAudio = flow(fromRelay, packed<PAudioData_v2>(audio()), 60, 80, 2);
  const Step lossyVideo = flow(fromRelay, packed<PVideoData3>(video()), 60, 80, 3);
  // Counts up the uid instead of the sequence number, without a pause, so that many users appear
  // at once.
  const Step crowd{fromRelay, packed<PAudioData_v2>(audio()), 0, 20, kUidAt, 1};
  // The step's data is a single byte that says which servers fall silent.
  const Step muteRelays{silence, std::string(1, Servers::kRelays)};
  const Steps hearsAndSees = {{join}, lossyAudio, lossyVideo};
  // Where our own packets are asked for again, the join is followed by 200 ms, so that there is
  // something sent to ask for. The relays are silenced after the join in one seed, to lose a
  // connection that stands, and before it in another, so that the scripted login answers are the
  // only ones.
  return {
      {.setup = kVerboseVideo, .steps = joined + everyFormOfMedia() + requests() + left},
      {.setup = Setup::kVideo | Setup::kEncrypted, .steps = joined + everyFormOfMedia()},
      {.setup = Setup::kVideo | Setup::kPacketObserver, .steps = joined + everyFormOfMedia()},
      {.setup = Setup::kVideo | Setup::kSendsMedia | Setup::kEncrypted, .steps = Steps{{join, "", 200}} + requests()},
      {.setup = Setup::kVideo, .steps = joined + controls(control)},
      {.setup = Setup::kVideo, .steps = joined + controls(legacyControl)},
      {.setup = kVerboseVideo, .steps = hearsAndSees + observations() + left},
      {.setup = Setup::kSendsMedia, .steps = Steps{{join}, lossyAudio} + observations()},
      {.setup = kWatching, .steps = Steps{{join}, lossyVideo} + everyFormOfMedia()},
      {.setup = kWatching, .steps = {{join}, flow(fromRelay, packed<PVideoData3>(video()), 20, 100, 700)}},
      {.setup = kWatching | Setup::kFullLog, .steps = joined + everyFormOfMedia() + controls(control)},
      {.setup = kPresenting, .steps = joined + serverReports()},
      {.setup = kPresenting, .steps = Steps{{join, "", 200}} + requests()},
      {.steps = {{setParameters, kRestlessTactics}, {join}, lossyAudio, lossyPongs(fromRelay), {wait, "", 20'000}}},
      {.steps = {{join}, crowd, {wait, "", 12'000}}},
      {.steps = {{join}, muteRelays, lossyPongs(fromRelay), lossyPongs(fromSecondRelay)}},
      {.steps = {muteRelays, {join}, {fromRelay, loginAnswer(2)}, {fromSecondRelay, loginAnswer(0), 6000}}},
      {.network = Network::ipv6Only, .steps = {{join}, lossyAudio, {changeNetwork, "\1", 1000}}},
      {.steps = Steps{{startEchoTest}} + everyFormOfMedia() + Steps{{stopEchoTest}}},
      {.steps = {{join},
                 {testCommand, R"({"rtc.video.enabled":true,"rtc.channel_profile":2})"},
                 {testCommand, R"({"rtc.video.request_stream":{"uid":22,"stream":1}})"},
                 {testCommand, R"({"rtc.audio.mute_peer":{"uid":22,"mute":true},"rtc.lastmile_test":true})"}}},
  };
}

// The scripts start from directPath(), except for the last, which plays parts of the exchange
// itself and leaves out the peer's probes, so the path is introduced but never answered.
Seeds p2pSeeds() {
  constexpr uint8_t kDirectVideo = Setup::kDirectPath | Setup::kVideo;
  // Our own membership, used for messages in which the server speaks about us: a changed address
  // and the reply to quitting.
  const IceMemberBody us{kResource, kOwnId, kOwnUid};
  // Comes before the join in its seed, so the server's part is played by joinReply() and
  // introduction() alone.
  const Step muteIce{silence, std::string(1, Servers::kIce)};
  // Reaches us through the relay while a direct path stands, and changes the uid rather than the
  // sequence number, so the call no longer consists of two users.
  const Step lateThirdUser{fromRelay, packed<PAudioData_v2>(audio()), 100, 1, kUidAt, 1};
  return {
      {.setup = kDirectVideo | Setup::kFullLog, .steps = directPath() + directMedia() + Steps{{leave}}},
      {.setup = kDirectVideo | Setup::kSendsMedia, .steps = directPath() + directMedia() + Steps{lateThirdUser}},
      {.setup = kDirectVideo | Setup::kEncrypted | Setup::kAudience, .steps = directPath() + directMedia()},
      {.setup = kDirectVideo, .steps = directPath() + controls(directControl)},
      {.setup = Setup::kDirectPath,
       .steps = directPath() + Steps{{fromIce, packed<p_peer_change_addr>(us), 100},
                                     {fromIce, packed<p_quit_ice_reply>(us)},
                                     {changeNetwork, "\4", 1000}}},
      {.setup = Setup::kDirectPath | Setup::kFullLog,
       .steps = {muteIce, {join}, joinReply(), introduction(), {wait, "", 1000}, {suspend, "\1", 5000}}},
  };
}

}  // namespace sorvan::test::fuzz
