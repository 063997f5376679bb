/*
 * Runs one engine as a participant of the demo call and follows what becomes of it. Commands go to
 * the engine through require(), which turns a refusal into an exception. What happens afterwards
 * comes back through the event handler, where it is told on the timeline and kept in atomics that
 * isInChannel(), hasCompany() and traffic() read from the caller's side. Messages carry their own
 * check: the receiver rebuilds the expected text and compares.
 */
#include "standins/demo/participant.h"

#include <cstdlib>
#include <stdexcept>

#include "commons/util/format.h"
#include "engine/context/parameters/call_parameters.h"
#include "media/packets/quality_text.h"
#include "sorvan/media/media_keys.h"

namespace sorvan::standin {
namespace {

// Results are kOk or a negated error code, hence the minus before the description is looked up:
// -kErrFailed is described as kErrFailed.
void require(int result, const std::string& what) {
  if (result != kOk) throw std::runtime_error("cannot " + what + ": " + getSorvanRtcEngineErrorDescription(-result));
}

// The cast from void* is unchecked, so `id` must be the one that belongs to Interface. A null
// engine counts as kErrFailed and is not called.
template <class Interface>
Interface* query(IRtcEngine* engine, InterfaceId id) {
  void* found = nullptr;
  require(engine != nullptr ? engine->queryInterface(id, &found) : -kErrFailed, "make an engine");
  return static_cast<Interface*>(found);
}

// A uid other than Alice's or Bob's still gets a name: 33 gives "user 33".
std::string nameOf(uint32_t uid) {
  for (const Person& person : {kAlice, kBob}) {
    if (person.uid == uid) return person.name;
  }
  return format("user %u", uid);
}

// The receiver can make it again from its sender and the number at its start.
std::string makeMessage(uint32_t sender, uint32_t number) {
  // Message 3 from uid 11 reads "3. greetings from Alice". onVendorMessage() depends on the number
  // coming first.
  return format("%u. greetings from %s", number, nameOf(sender).c_str());
}

}  // namespace

// The members are set in the order of their declaration in the class, so engine_ is there by the
// time parameters_ is queried from it.
Participant::Participant(Person person, const std::string& folder, const Timeline& timeline)
    : person_(person),
      timeline_(timeline),
      engine_(query<IRtcEngineEx>(createSorvanRtcEngine(), kRtcEngineExId)),
      parameters_(query<IRtcEngineParameter>(engine_, kEngineParameterId)) {
  require(engine_->initializeEx(
              {.eventHandler = this, .isExHandler = true, .vendorKey = "demo", .configDir = folder, .dataDir = folder}),
          "start an engine");
}

// The parameter interface was obtained from the engine, so it is given back first. The engine goes
// before the members do, since its callbacks use them.
Participant::~Participant() {
  parameters_->release();
  engine_->releaseAndWait();
}

// The settings come before joinChannel(), so that they are in place when the call begins.
// Returning normally means only that the request was accepted; isInChannel() turns true later, in
// onJoinChannelSuccess().
void Participant::join(const Options& options) {
  require(engine_->enableVideo(), "enable video");
  require(engine_->enableVendorMessage(), "enable messages");
  require(engine_->setEncryptionSecret(options.secret.c_str()), "set the secret");
  if (options.direct) require(parameters_->setInt("rtc.channel_mode", kChannelModeP2P), "allow the direct path");
  require(engine_->joinChannel(nullptr, kDemoChannel, nullptr, person_.uid), "join");
}

void Participant::leave() { require(engine_->leaveChannel(), "leave"); }

void Participant::setTalking(bool talking) {
  require(parameters_->setBool(key::kAudioSend, talking), "switch the microphone");
  require(parameters_->setBool(media_key::kLocalSend, talking), "switch the camera");
}

// Numbers start at 1, and one is used up even if sending throws. The counter is a plain integer
// that traffic() reads too, so both belong on the same thread.
void Participant::sendMessage() {
  const std::string message = makeMessage(person_.uid, ++messagesSent_);
  require(engine_->sendVendorMessage(message.data(), message.size()), "send a message");
}

Traffic Participant::traffic() const {
  // Corrupt is read before received, while onVendorMessage() raises received before corrupt. So
  // corrupt cannot exceed received, and the subtraction below cannot wrap. The other way round, a
  // bad first message between the two reads would give 0 - 1 = 4294967295 verified.
  const uint32_t corrupt = messagesCorrupt_;
  const uint32_t received = messagesReceived_;
  return {
      .audio = {count(key::kAudioSent), count(key::kAudioReceived), count(key::kAudioVerified),
                count(key::kAudioCorrupt)},
      .video = {count(key::kVideoSent), count(key::kVideoReceived), count(key::kVideoVerified),
                count(key::kVideoCorrupt)},
      .messages = {messagesSent_, received, received - corrupt, corrupt},
  };
}

uint32_t Participant::count(const char* key) const {
  uint32_t value = 0;
  require(parameters_->getUInt(key, value), "ask the stand-in media library");
  return value;
}

void Participant::onJoinChannelSuccess(const char* channel, uint32_t uid, int elapsed) {
  // Told before the flag is raised, so whoever waits for isInChannel() finds the line already
  // printed.
  tell(format("joined \"%s\" as user %u, in %d ms", channel, uid, elapsed));
  isInChannel_ = true;
}

void Participant::onLeaveChannel(const RtcStats& stats) {
  constexpr uint32_t kKilobyte = 1000;
  // Whole kilobytes, rounded down: 1999 bytes show as 1 kB.
  tell(format("left after %u s, with %u kB sent and %u kB received", stats.duration, stats.txBytes / kKilobyte,
              stats.rxBytes / kKilobyte));
  isInChannel_ = false;
}

void Participant::onUserJoined(uint32_t uid, int /*elapsed*/) {
  tell("meets " + nameOf(uid));
  hasCompany_ = true;
}

void Participant::onUserOffline(uint32_t uid, int reason) {
  tell(reason == kOfflineQuit ? "sees " + nameOf(uid) + " leave" : "has lost " + nameOf(uid));
  // One flag serves a channel of two. It falls when any user goes, whoever else remains.
  hasCompany_ = false;
}

void Participant::onFirstRemoteVideoDecoded(uint32_t uid, int width, int height, int /*elapsed*/) {
  tell(format("gets %s's first picture, %dx%d", nameOf(uid).c_str(), width, height));
}

void Participant::onAudioQuality(uint32_t uid, int quality, uint16_t delay, uint16_t lost) {
  // The exchange stores the new rating and yields the old one, so only changes are told: ratings
  // 1, 1, 2 give two lines. A first rating of kQualityUnknown gives none.
  if (std::exchange(audioQuality_, quality) == quality) return;
  tell(format("rates %s's audio %s: %u ms of delay, %u%% lost", nameOf(uid).c_str(), qualityToString(quality), delay,
              lost));
}

void Participant::onRtcStats(const RtcStats& stats) {
  if (stats.txKbps == 0 && stats.rxKbps == 0) return;  // the first figures have no rates yet
  tell(format("sends %u kbit/s, receives %u kbit/s", stats.txKbps, stats.rxKbps));
}

// The length bounds the text, so it needs no terminating zero.
void Participant::onVendorMessage(uint32_t uid, const char* data, int length) {
  const std::string message(data, length);
  if (++messagesReceived_ == 1) tell("reads \"" + message + '"');
  // atoi() stops at the full stop, so "3. greetings from Alice" gives 3 and the text is rebuilt
  // from that and the uid. A message credited to the wrong sender therefore counts as corrupt too.
  if (message != makeMessage(uid, std::atoi(message.c_str()))) ++messagesCorrupt_;
}

void Participant::onConnectionInterrupted() { tell("has lost the relay"); }

void Participant::onRejoinChannelSuccess(const char* /*channel*/, uint32_t /*uid*/, int /*elapsed*/) {
  tell("is back");
}

void Participant::onError(int code, const char* /*text*/) {
  // The code comes positive here, so unlike in require() it is not negated.
  tell(format("error %d: %s", code, getSorvanRtcEngineErrorDescription(code)));
}

}  // namespace sorvan::standin
