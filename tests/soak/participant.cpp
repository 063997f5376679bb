/*
 * Plays an application that makes random calls to its engine and checks that the events it hears
 * fit together. The dice pick what meddle does, and changes that could stop media are noted in
 * toUndo_ until behave reverts them. media_ is set by join and cleared by leave, and whether it is
 * null decides which calls are possible. listen turns the engine's events into the joined state,
 * the roster and the first complaint.
 */
#include "tests/soak/participant.h"

#include "commons/util/format.h"
#include "tests/soak/dice.h"
#include "tests/soak/story.h"
#include "tests/support/test_engine.h"

namespace sorvan::test {
namespace {

using standin::MediaCounts;
using standin::MediaKind;

// The smallest profiles, in which a frame is one packet.
constexpr char kUsualProfile[] = "0";
constexpr const char* kSmallProfiles[] = {"1", "2"};

constexpr MediaKind kMediaKinds[] = {MediaKind::audio, MediaKind::video, MediaKind::rtcp};

// The sender and the check in listen both build the text here, so any difference shows that the
// message was changed or ascribed to the wrong user.
std::string messageFrom(uint32_t uid) { return format("greetings from %u", uid); }

network_info_t anyNetwork(Dice& dice) {
  network_info_t otherWifi = wifiNetwork();
  otherWifi.ipv4 = "127.0.0.3";
  otherWifi.ssid = "office";
  otherWifi.bssid = "0a:1b:2c:3d:4e:60";
  const network_info_t networks[] = {lanNetwork(), wifiNetwork(), otherWifi, {.ipv4 = "127.0.0.4", .type = kNetwork4G}};
  return dice.pick(networks);
}

}  // namespace

Participant::Participant(const Role& role, const Settings& settings, Dice& dice, Story& story)
    : role_(role),
      dice_(dice),
      story_(story),
      engine_(std::make_unique<TestEngine>(TestEngineOptions{.settings = settings})) {
  // Connected to the signal itself, not left to the events, because onUserOffline has to know
  // whether there is a link at that very moment.
  engine_->call().signals().userOffline.connect(this, &Participant::onUserOffline);
  set(keys::kTransportVendorMessage, "true");
  set(keys::kVideoProfile, kUsualProfile);
  if (role.hasVideo) set(keys::kVideoEnabled, "true");
  if (role.kind == CallKind::direct) set("rtc.channel_mode", std::to_string(kChannelModeP2P));
  if (role.kind == CallKind::live) {
    set(keys::kChannelProfile, std::to_string(role.isAudience ? kChannelProfileAudience : kChannelProfileBroadcaster));
  }
}

// The roster and the complaint are declared after the engine and so are destroyed before it. A
// signal from the dying engine would otherwise reach a slot that uses them.
Participant::~Participant() { disconnect_all(); }

void Participant::meddle(const Participant& other) {
  if (!media_) return dice_.oneIn(2) ? comeBack() : meddleWhileOut();
  // The order of the conditions matters: one who stays throws no die here. A seed stands for one
  // sequence of throws, so an added or dropped throw changes everything after it.
  if (!role_.stays && dice_.oneIn(8)) return leave();
  dice_.oneIn(2) ? meddleWithMedia(other.role_.uid) : meddleWithTheRest(other.role_.uid);
}

void Participant::meddleWithMedia(uint32_t other) {
  const char* const media[] = {"rtc.audio.", "rtc.video."};
  const std::string medium = dice_.pick(media);
  const char* onOrOff = dice_.oneIn(3) ? "false" : "true";
  const auto mute = [&](const char* on) { return format(R"({"uid": %u, "mute": %s})", other, on); };
  const auto stream = [&](int type) { return format(R"({"uid": %u, "stream": %d})", other, type); };
  switch (dice_.between(0, 6)) {
    // An audience is usually muted, so undoing must not unmute it.
    case 0: return setForNow(medium + "mute_me", onOrOff, role_.isAudience ? "true" : "false");
    case 1: return setForNow(medium + "mute_peers", onOrOff, "false");
    case 2: return setForNow(medium + "mute_peer", mute(onOrOff), mute("false"));
    case 3: return setForNow(keys::kRequestStream, stream(kVideoStreamLow), stream(kVideoStreamHigh));
    case 4: return setForNow(keys::kVideoProfile, dice_.pick(kSmallProfiles), kUsualProfile);
    case 5: return setForNow(keys::kVideoPreview, onOrOff, "false");
    default:
      // Undoing turns video on, so this is left out for a role that has none.
      if (role_.hasVideo) setForNow(keys::kVideoEnabled, dice_.oneIn(3) ? "true" : "false", "true");
  }
}

// Only the two settings made with setForNow are reverted later. The rest are single requests that
// leave nothing in the way of media.
void Participant::meddleWithTheRest(uint32_t other) {
  const char* const recording[] = {keys::kStartRecordingService, keys::kStopRecordingService,
                                   keys::kQueryRecordingServiceStatus};
  switch (dice_.between(0, 7)) {
    case 0: return set(keys::kRenewDynamicKey, format(R"("key %u")", dice_.any()));
    case 1: return set(dice_.pick(recording), R"("recording key")");
    case 2: return setForNow("rtc.resend", "false", "true");
    case 3: return setForNow("rtc.transport_quality_indication", "true", "false");
    case 4: tell("sends a message"); return engine_->sendVendorMessage(messageFrom(role_.uid));
    case 5:
      tell("rates the call and reports");
      engine_->commands().callRate(engine_->call().sessionId().c_str(), 3, "so-so");
      // The size is 5, as sizeof counts the terminating zero.
      engine_->commands().sendReportMessage("note", sizeof "note", 0);
      return settle();
    case 6:
      tell(format("gives %u a view, or takes it away", other));
      engine_->commands().setVideoCanvas({.view = dice_.oneIn(2) ? this : nullptr, .uid = other});
      return settle();
    default:
      tell("asks for a second call and an echo test, which are to be refused");
      // Goes to the engine directly and not through join, which would clear the roster and replace
      // the channel although the first call continues.
      engine_->join(kAnnex, role_.uid);
      return engine_->startEchoTest();
  }
}

void Participant::meddleWhileOut() {
  if (engine_->call().isEchoTesting()) {
    tell("stops the echo test");
    engine_->stopEchoTest();
  } else if (dice_.oneIn(2)) {
    tell("starts an echo test");
    engine_->startEchoTest();
  } else {
    setForNow(keys::kLastmileTest, "true", "false");
  }
}

void Participant::changeNetwork() {
  const network_info_t network = anyNetwork(dice_);
  tell(format("is on a network of type %d, as %s", network.type, network.ipv4.c_str()));
  engine_->setNetwork(network);
  hasNetwork_ = true;
}

void Participant::loseNetwork() {
  tell("has no network");
  engine_->setNetwork({.type = kNetworkDisconnected});
  hasNetwork_ = false;
}

void Participant::behave() {
  if (!hasNetwork_) changeNetwork();
  if (!media_) comeBack();
  // The list is emptied before its entries are applied, oldest first. It holds pairs and not one
  // value per key, because mute_peer for two users has the same key but needs two entries.
  for (const auto& [key, value] : std::exchange(toUndo_, {})) set(key, value);
}

void Participant::startAfresh() {
  if (role_.stays) return;
  leave();
  join(role_.home);
}

void Participant::comeBack() {
  // With an echo test running, meddleWhileOut does nothing but stop it, which clears the way for
  // the join.
  if (engine_->call().isEchoTesting()) meddleWhileOut();
  const bool isVisit = !channel_.empty() && dice_.oneIn(4);
  // The first join goes home, since channel_ is still empty; later one in four goes to the other
  // channel. The string_view makes this a comparison of text, not of pointers.
  join(!isVisit ? role_.home : role_.home == std::string_view(kLobby) ? kAnnex : kLobby);
}

void Participant::join(const std::string& channel) {
  // Events of the earlier call have to be used up before the roster is cleared, or they would be
  // held against the new one.
  listen();
  isJoined_ = false;
  roster_.clear();
  if (role_.isEncrypted) set(keys::kMasterKey, R"("secret")");
  tell("joins the " + channel);
  channel_ = channel;
  engine_->join(channel, role_.uid);

  media_ = mediaLibrary().lastEngine();
  // Any 16-bit start can come up, so in some calls the sequence wraps around early.
  media_->setValue(standin::key::kAudioSequence, std::to_string(dice_.between(0, UINT16_MAX)));
  if (role_.sendsTwoStreams) media_->setValue(standin::key::kDualStream, "true");
  // The state may have been changed outside a call, when there was no media engine to tell.
  setSpeaking(isSpeaking_);
}

void Participant::leave() {
  tell("leaves");
  engine_->leave();
  // Assigned and not added, because total already includes the earlier calls: 100 from before and
  // 40 from this one make 140. It must be read before media_ is reset.
  earlierCalls_.verified = static_cast<uint32_t>(total(&MediaCounts::verified));
  earlierCalls_.corrupt = static_cast<uint32_t>(total(&MediaCounts::corrupt));
  media_.reset();
}

void Participant::setSpeaking(bool speaking) {
  isSpeaking_ = speaking;
  if (media_) media_->setValue(standin::key::kAudioSend, speaking ? "true" : "false");
}

bool Participant::shouldSend(MediaKind kind) const {
  return !role_.isAudience && (kind == MediaKind::audio ? isSpeaking_ : role_.hasVideo);
}

MediaCounts Participant::counts(MediaKind kind) const {
  MediaCounts counts = media_->counts(kind);
  // 50 frames in two streams are counted as 100 sent. Needs a call in progress, unlike total,
  // which takes a missing media_ for zero.
  if (kind == MediaKind::video && role_.sendsTwoStreams) counts.sent /= 2;
  return counts;
}

uint64_t Participant::total(uint32_t MediaCounts::*count) const {
  uint64_t sum = earlierCalls_.*count;
  for (const MediaKind kind : kMediaKinds) sum += media_ ? media_->counts(kind).*count : 0;
  return sum;
}

void Participant::watchLink() {
  const bool hasLink = engine_->call().connected();
  if (std::exchange(hadLink_, hasLink) != hasLink) tell(hasLink ? "has a link" : "has no link");
}

void Participant::listen() {
  if (media_) media_->clearCalls();
  for (const RecordedEvent& heard : engine_->events().take()) {
    const auto uid = [&] { return static_cast<uint32_t>(heard.number(0)); };
    const auto expect = [&](bool holds, const char* otherwise) {
      // Only the first complaint is kept, as later ones may just follow from it.
      if (!holds && complaint_.empty()) complaint_ = format("%s was told that %u %s", role_.name, uid(), otherwise);
    };
    switch (heard.event) {
      case Event::joinChannelSuccess:
      case Event::rejoinChannelSuccess: isJoined_ = true; break;
      case Event::connectionInterrupted:
      // The roster is kept when the link goes, so a user who is announced again after rejoining
      // counts as joining twice.
      case Event::connectionLost: isJoined_ = false; break;
      case Event::userJoined: expect(roster_.insert(uid()).second, "joined, who was there"); break;
      case Event::userOffline: expect(roster_.erase(uid()) == 1, "left, who was not there"); break;
      case Event::vendorMessage: expect(heard.text(1) == messageFrom(uid()), "said what it never did"); break;
      default: break;
    }
  }
}

// An engine without a link keeps it to itself that users fall silent. That is the one event that may be missing.
void Participant::onUserOffline(uint32_t uid, int32_t /*reason*/) {
  // With a link the event is still to come, and listen would complain if the user were already
  // gone from the roster.
  if (engine_->call().connected()) return;
  // A userJoined that has not been heard yet must be applied first, or it would put the user back
  // after the erase.
  listen();
  roster_.erase(uid);
}

void Participant::tell(const std::string& what) { story_.tell(role_.name + (' ' + what)); }

void Participant::set(const std::string& key, const std::string& value) {
  tell("sets " + key + " to " + value);
  // The value is inserted as it is, so a string has to bring its own quotes and an object its
  // braces.
  engine_->set("{\"" + key + "\":" + value + '}');
}

void Participant::setForNow(const std::string& key, const std::string& value, const std::string& usual) {
  set(key, value);
  toUndo_.emplace_back(key, usual);
}

}  // namespace sorvan::test
