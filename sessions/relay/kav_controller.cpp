/*
 * Keeps a target number of relay sessions joined to servers named by the directory. A directory
 * answer or a new count adjusts the sessions and then joins the idle ones, and the directory is
 * asked again when no server can be selected. Failures arrive through kavEvent or the shared join
 * timer and lead to retryLogin, which stays with a server until its attempts are spent and then
 * moves on. Sessions can disappear during these calls, so loops go by id and retryLogin holds a
 * lifetime watcher.
 */
#include "sessions/relay/kav_controller.h"

#include <algorithm>
#include <utility>

#include "commons/log/log.h"
#include "commons/monitor/network_type.h"
#include "commons/time/clock.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "media/packets/audio_report.h"
#include "media/packets/video_stats.h"
#include "sessions/directory/kavc_client.h"
#include "sessions/link_listener.h"
#include "sessions/packets/kav_event.h"
#include "sessions/packets/kavc_event.h"
#include "sessions/relay/kav_client.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr int32_t kLoginAttempts = 3;
constexpr uint64_t kJoinCheckMs = 1000;
// Restamped at each timeout, so a server that never answers three attempts is given up after about
// 6000 ms, give or take the 1000 ms between checks.
constexpr uint64_t kLoginTimeoutMs = 2000;
constexpr uint64_t kDirectoryPauseMs = 1000;

// Only a link that is carrying something at this very moment is trusted to have survived a change of the network.
constexpr uint64_t kProofOfLifeMs = 100;

bool loggedIn(const std::unique_ptr<KavClient>& session) { return session->isLoggedIn(); }

}  // namespace

KavController::KavController(CallContext& call, LinkListener& listener)
    : call_(call), listener_(listener), directory_(std::make_unique<KavcClient>(call)) {
  CallSignals& signals = call_.signals();
  signals.kavcEvent.connect(this, &KavController::onKavcEvent);
  signals.kavEvent.connect(this, &KavController::onKavEvent);
  signals.audioReport.connect(this, &KavController::sendUserReport);
  signals.videoStats.connect(this, &KavController::onVideoStats);
  signals.audioReceiveStat.connect(this, &KavController::onAudioReceiveStat);
  signals.videoReceiveStat.connect(this, &KavController::onVideoReceiveStat);
  signals.networkChanged.connect(this, &KavController::onNetworkChanged);
}

// The listener owns this controller, and is half destroyed by now.
KavController::~KavController() {
  // Once a session has quit, the quit in its own destructor returns -kErrNotReady and does not
  // call the listener.
  for (const auto& session : sessions_) session->quitSilently();
}

void KavController::setKavCount(int32_t count) {
  target_ = static_cast<size_t>(std::max(count, 0));
  updateKavCount();
  joinAll();
}

int KavController::shutdownKav(int32_t id) {
  const KavClient* session = findSession(id);
  if (session == nullptr) {
    log(LogLevel::warning, "[kav] cannot find kav %d to shut down", id);
    return -kErrInvalidArgument;
  }
  // Lowered before the removal, or the next updateKavCount would replace the session. With three
  // wanted and three present, the target becomes 2.
  target_ = std::min(target_, sessions_.size() - 1);
  removeKav(*session);
  return kOk;
}

uint16_t KavController::getMinRtt() const {
  uint16_t least = 0;
  for (const auto& session : sessions_) {
    const uint16_t rtt = session->hasStreams() ? session->rtt() : 0;
    // Zero stands for no measurement and is skipped: 0, 80 and 45 give 45. The result is 0 when no
    // session with streams has a value.
    if (rtt != 0 && (least == 0 || rtt < least)) least = rtt;
  }
  return least;
}

int32_t KavController::getStreamingCount() const {
  return static_cast<int32_t>(std::count_if(sessions_.begin(), sessions_.end(), [](const auto& session) {
    return session->isLoggedIn() && session->hasStreams();
  }));
}

bool KavController::isLoggedIn() const { return std::any_of(sessions_.begin(), sessions_.end(), loggedIn); }

KavClient* KavController::findSession(int32_t id) const {
  for (const auto& session : sessions_) {
    if (session->id() == id) return session.get();
  }
  return nullptr;
}

// Visits may add or remove sessions, which would invalidate iterators, so the ids are copied first
// and looked up one by one. Ids that have gone are skipped, and a new session is visited only if
// it has taken over a copied id.
template <class Visit>
void KavController::forEachSession(Visit visit) {
  std::vector<int32_t> ids;
  ids.reserve(sessions_.size());
  for (const auto& session : sessions_) ids.push_back(session->id());
  for (const int32_t id : ids) {
    if (KavClient* session = findSession(id)) visit(*session);
  }
}

void KavController::onKavcEvent(const KavcEventData& event) {
  // A failed or empty answer changes nothing; the sessions and servers at hand stay.
  if (event.code != kOk || event.relays.empty()) return;
  // Only an id that is still 0 is filled in, so later answers do not replace one in use.
  if (call_.cid() == 0) call_.setCid(event.cid);
  if (call_.uid() == 0) call_.setUid(event.uid);
  servers_.update(event.relays);
  updateKavCount();
  joinAll();
}

void KavController::updateKavCount() {
  while (sessions_.size() < target_) addKav();
  while (sessions_.size() > target_) {
    // Gives up the newest session that is not logged in, and the newest of all only when every one
    // is. With a target of 2 and only the middle of three logged out, the middle one goes.
    const auto idle = std::find_if_not(sessions_.rbegin(), sessions_.rend(), loggedIn);
    removeKav(idle != sessions_.rend() ? **idle : *sessions_.back());
  }
}

void KavController::addKav() {
  // Takes the lowest free id, so ids are reused: with 0 and 2 present the new session gets 1.
  int32_t id = 0;
  while (findSession(id) != nullptr) ++id;
  sessions_.push_back(std::make_unique<KavClient>(call_, listener_, id));
}

// A dying session calls the listener, which asks about the others: they have to be in order by then.
void KavController::removeKav(const KavClient& session) {
  log(LogLevel::info, "[kav] shut down kav %d", session.id());
  // The session has to be in sessions_, as the result is used without a test for the end.
  const auto place =
      std::find_if(sessions_.begin(), sessions_.end(), [&](const auto& each) { return each.get() == &session; });
  const std::unique_ptr<KavClient> removed = std::move(*place);
  sessions_.erase(place);
  servers_.release(removed->server());
}

void KavController::removeAll() {
  // The old sessions live until the function returns, so their destructors call the listener when
  // sessions_ and servers_ are already empty. target_ is kept, and the next directory answer
  // creates as many again.
  const auto removed = std::exchange(sessions_, {});
  servers_.clear();
}

void KavController::joinAll() {
  forEachSession([this](KavClient& session) { joinKav(session); });
}

void KavController::joinKav(KavClient& session) {
  if (session.isLoggedIn() || servers_.isInUse(session.server())) return;
  ip::sockaddr_t server;
  std::string ticket;
  if (!servers_.select(server, ticket, call_.isIpv4Preferred())) return askDirectory();

  // Another session that failed there earlier would pass for the server's user, and have it disabled.
  for (const auto& other : sessions_) {
    if (!other->isLoggedIn() && other->server() == server) other->forgetServer();
  }
  // The result is not needed here: a first send that fails is picked up by the join timer.
  session.connect(server, std::move(ticket), kLoginAttempts);
  startJoinTimer();
}

// An answer that brings no usable server leads straight back here.
void KavController::askDirectory() {
  // Requests during the pause are merged into one joinAll at its end, which asks again if there is
  // still no server to select.
  if (directoryPause_) {
    askedDuringPause_ = true;
    return;
  }
  const auto resume = [this] {
    directoryPause_.reset();
    if (std::exchange(askedDuringPause_, false)) joinAll();
  };
  // Started before the signal, so that a receiver whose answer leads back here finds the pause
  // running instead of recursing.
  directoryPause_ = call_.context().eventEngine().create_timer(resume, kDirectoryPauseMs);
  call_.signals().createChannelAgain.emit();
}

void KavController::startJoinTimer() {
  if (!joinTimer_) joinTimer_ = call_.context().eventEngine().create_timer([this] { onJoinTimer(); }, kJoinCheckMs);
}

void KavController::onJoinTimer() {
  const uint64_t now = tick_ms();
  forEachSession([&](KavClient& session) {
    // The restamp starts a new timeout for the attempt that follows, so the next check does not
    // count it as late already.
    if (session.isLoggedIn() || !servers_.isTimedOut(session.server(), now, kLoginTimeoutMs, /*restamp=*/true)) return;
    log(LogLevel::error, "[ch%d] join kav timeout: %s", session.id(), ip::to_string(session.server()).c_str());
    retryLogin(session, kErrOpenChannelTimedOut, 0);
  });
  // Also true when there are no sessions, so the timer does not run on for nothing.
  if (std::all_of(sessions_.begin(), sessions_.end(), loggedIn)) joinTimer_.reset();
}

void KavController::onKavEvent(const KavEventData& event) {
  // An earlier receiver may have shut the session down.
  const auto isSender = [&](const auto& session) { return session.get() == event.session; };
  // Compares addresses only, because event.session may already be dangling; it is dereferenced
  // after this test.
  if (std::none_of(sessions_.begin(), sessions_.end(), isSender)) return;

  if (event.code == kOk) {
    servers_.reportSuccess(event.server);
    listener_.onLinkJoined(event.session->id());
  } else if (event.code == kErrOpenChannelTimedOut || event.code == kErrOpenChannelRejected) {
    retryLogin(*event.session, event.code, event.error);
  }
}

void KavController::retryLogin(KavClient& session, int32_t code, int32_t error) {
  const auto alive = session.watch();
  const std::string server = ip::to_string(session.server());
  int result = kOk;
  // A failed send uses an attempt up, so this ends. A socket that cannot be bound is left to the join timer.
  do {
    if (code == kErrOpenChannelRejected) {
      log(LogLevel::error, "[ch%d] join kav failed, err %d - %s", session.id(), error, server.c_str());
    }
    startJoinTimer();
    updateKavCount();
    // updateKavCount removes sessions that are not logged in first, and this may be one of them.
    if (alive.expired()) return;
    result = session.login();
  } while (result == -kErrNetworkDown);

  if (result == -kErrCanceled || result == -kErrInvalidArgument) {
    log(LogLevel::info, "[kav] failed to join kav %s", server.c_str());
    // Reported before joinKav, which turns back while servers_ holds the session's server to be in
    // use.
    servers_.reportFailure(session.server());
    joinKav(session);
  }
}

// The directory client hears of the change too, and its next answer brings new sessions.
void KavController::onNetworkChanged(bool ipv6OnlyChanged, int32_t oldType, int32_t newType) {
  if (ipv6OnlyChanged || network::is_another_kind(oldType, newType) || isAnySessionSilent()) {
    removeAll();
  } else if (call_.parameters().connection.channelMode.value() != 0) {
    updateKavCount();
  }
}

bool KavController::isAnySessionSilent() const {
  const uint64_t now = tick_ms();
  return std::any_of(sessions_.begin(), sessions_.end(), [now](const auto& session) {
    // A session that has received nothing yet has 0 as its last receipt, so it counts as silent
    // and a network change rebuilds them all.
    const uint64_t silence = now - session->lastReceive();
    log(LogLevel::info, "[ch%d] elapsed since last rx: %d", session->id(), static_cast<int32_t>(silence));
    return silence > kProofOfLifeMs;
  });
}

}  // namespace sorvan
