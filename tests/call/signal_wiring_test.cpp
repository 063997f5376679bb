// Who listens to what, and for how long. A connection too few loses events, and one too many repeats them.
#include <algorithm>

#include "commons/monitor/network_monitor.h"
#include "media/call/call_manager.h"
#include "tests/call/call_fixture.h"

namespace sorvan::test {
namespace {

// Kinds of objects that connect to the signals. A kind stands for one connection to each signal
// that lists it.
enum class Receiver {
  notification,
  notificationInCall,
  controller,
  reportService,
  lastMile,
  lastMileDirectory,
  bridge,
  manager,
  peers,
  directory,
  relays,
  relaySession,
  directPath,
  reporter,
  systemMonitor,
  observer,
  bitrate,
};

using Receivers = std::vector<Receiver>;

// Repeats are kept on purpose: a receiver that exists twice stands in the list twice, as
// relaySession does while there are two links.
Receivers operator+(Receivers some, const Receivers& more) {
  some.insert(some.end(), more.begin(), more.end());
  return some;
}

struct WiredSignal {
  // Reads the number of connections at once and does not follow the signal afterwards, so it has
  // to be built when the step to be checked is over.
  template <class... Args>
  WiredSignal(const char* signalName, const sigslot::signal<Args...>& signal, Receivers its)
      : name(signalName), connections(signal.connection_count()), receivers(std::move(its)) {}

  // The connections that this signal should have, one for each living receiver that listens to it.
  // For leaveChannel these are bridge, reporter and relaySession in a free call, so 3. A second
  // link adds another relaySession and makes it 4.
  size_t receiversAmong(const Receivers& alive) const {
    return std::count_if(alive.begin(), alive.end(), [this](Receiver one) {
      return std::find(receivers.begin(), receivers.end(), one) != receivers.end();
    });
  }

  const char* name;
  size_t connections;
  Receivers receivers;
};

// Lists for each signal whoever listens to it at any time, alive or not; the steps of the test say
// who is alive. A new connection in the engine needs its receiver added here, and a new kind of
// receiver also in the lists of the steps in which it lives.
std::vector<WiredSignal> wiringOf(User& user) {
  using enum Receiver;
  const CallSignals& hub = user.call().signals();
  return {
      {"joinChannel", hub.joinChannel, {reporter, directory, observer}},
      {"createChannelAgain", hub.createChannelAgain, {directory}},
      {"kavcEvent", hub.kavcEvent, {notification, reporter, directPath, relays, lastMile, systemMonitor}},
      {"kavEvent", hub.kavEvent, {notification, reporter, relays}},
      {"requestKavList", hub.requestKavList, {directory, lastMileDirectory}},
      {"leaveChannel", hub.leaveChannel, {bridge, reporter, directPath, relaySession}},
      {"linkJoined", hub.linkJoined, {notification, bridge, peers}},
      {"userJoined", hub.userJoined, {notificationInCall, reporter}},
      {"userOffline", hub.userOffline, {notificationInCall, bridge}},
      {"userMuteAudio", hub.userMuteAudio, {notificationInCall}},
      {"userMuteVideo", hub.userMuteVideo, {notificationInCall}},
      {"userEnableVideo", hub.userEnableVideo, {notificationInCall}},
      {"lastmileQuality", hub.lastmileQuality, {notification}},
      {"audioReceiveStat", hub.audioReceiveStat, {notificationInCall, relays, observer, bridge}},
      {"videoReceiveStat", hub.videoReceiveStat, {notificationInCall, relays, observer}},
      {"audioReport", hub.audioReport, {notificationInCall, relays, observer}},
      {"videoStats", hub.videoStats, {notificationInCall, reporter, relays, observer}},
      {"kavQos", hub.kavQos, {observer}},
      {"speakerReport", hub.speakerReport, {observer}},
      {"presenterReport", hub.presenterReport, {bitrate}},
      {"networkChanged", hub.networkChanged, {reporter, directPath, relays, systemMonitor, directory}},
      {"firstVideoFrame", hub.firstVideoFrame, {notificationInCall, reporter}},
      {"requestVideoStream", hub.requestVideoStream, {peers, relaySession}},
      {"videoEnabled", hub.videoEnabled, {bridge, manager, relaySession}},
      {"p2pOpen", hub.p2pOpen, {reporter}},
      {"p2pJoinIce", hub.p2pJoinIce, {reporter}},
      {"p2pStartStun", hub.p2pStartStun, {reporter}},
      {"p2pStunSucceeded", hub.p2pStunSucceeded, {reporter}},
      {"p2pSendDataBeginning", hub.p2pSendDataBeginning, {reporter}},
      {"p2pSwitch", hub.p2pSwitch, {reporter}},
      {"p2pStunStat", hub.p2pStunStat, {reporter}},
      {"collectQueueStats", hub.collectQueueStats, {controller, bridge}},
      {"collectTaskStats", hub.collectTaskStats, {controller, bridge}},
      {"countersReported", hub.countersReported, {systemMonitor}},
      {"endpointQuality", hub.endpointQuality, {observer}},
      {"codecFallback", hub.codecFallback, {observer}},
      {"the network monitor",
       user.context().getNetworkMonitor(),
       {manager, lastMile, lastMileDirectory, reportService}},
  };
}

TEST_F(CallTest, EverySignalHasExactlyTheReceiversThatAreAlive) {
  using enum Receiver;
  const Receivers idle = {notification, controller};
  // Not part of any list for a call. The last-mile test gives way to an echo test or a call and
  // returns afterwards, as long as it is switched on.
  const Receivers measuring = {lastMile, lastMileDirectory};
  const Receivers echoTest = idle + Receivers{bridge, manager, peers, directory, relays, relaySession};
  const Receivers anyCall = echoTest + Receivers{notificationInCall, reporter, systemMonitor, reportService};
  // Calls in the free profile have the observer, while broadcasters and their audience have the
  // bitrate receiver instead.
  const Receivers freeCall = anyCall + Receivers{observer};
  // The report service is made for the first report, and stays.
  const Receivers idleAgain = idle + Receivers{reportService};

  // The step runs long after set() has returned, so it needs copies of the key and the value.
  // References to them would dangle.
  const auto set = [&](const char* key, const char* value) { return [=, this] { alice.set(key, value); }; };
  const auto join = [&] { alice.join(); };
  const auto leave = [&] { alice.leave(); };
  const auto joinAs = [&](ChannelProfile profile) {
    return [=, this] {
      alice.setChannelProfile(profile);
      alice.join();
    };
  };
  // Nothing sets the channel mode back, so a step added after the direct call would start with it
  // too.
  const auto joinDirectly = [&] {
    alice.set("rtc.channel_mode", std::to_string(kChannelModeP2P));
    joinAs(kChannelProfileFree)();
  };

  // One engine goes through them all, so whatever a step leaves behind shows in the next.
  const struct {
    const char* name;
    std::function<void()> take;
    // Everyone who is alive after the step, not just those it adds.
    Receivers alive;
  } steps[] = {
      {"idle", [] {}, idle},
      {"a preview", set(keys::kVideoPreview, "true"), idle + Receivers{bridge}},
      {"after the preview", set(keys::kVideoPreview, "false"), idle},
      {"the last-mile test", set(keys::kLastmileTest, "true"), idle + measuring},
      {"an echo test", [&] { alice.startEchoTest(); }, echoTest},
      {"after the echo test", [&] { alice.stopEchoTest(); }, idle + measuring},
      {"a call", join, freeCall},
      {"after the call", leave, idleAgain + measuring},
      {"without the last-mile test", set(keys::kLastmileTest, "false"), idleAgain},
      {"a second call", join, freeCall},
      {"a second link", [&] { alice.call().callManager()->setKavCount(2); }, freeCall + Receivers{relaySession}},
      {"one link again", [&] { alice.call().callManager()->shutdownKav(0); }, freeCall},
      {"another network", [&] { alice.setNetwork(wifiNetwork()); }, freeCall},
      {"after two calls", leave, idleAgain},
      {"broadcasting", joinAs(kChannelProfileBroadcaster), anyCall + Receivers{bitrate}},
      {"after broadcasting", leave, idleAgain},
      {"in the audience", joinAs(kChannelProfileAudience), anyCall + Receivers{bitrate}},
      {"out of the audience", leave, idleAgain},
      {"a direct call", joinDirectly, freeCall + Receivers{directPath}},
      {"after the direct call", leave, idleAgain},
  };
  // The order matters: a step such as leaving or going back to one link only makes sense after the
  // one before it, and its list relies on what earlier steps switched on or created.
  for (const auto& step : steps) {
    step.take();
    // Gives the step time to finish, since joining takes an exchange with the directory and a
    // relay.
    advance(1s);
    for (const WiredSignal& wired : wiringOf(alice)) {
      // A mismatch does not end the test. A connection that is left behind can show up again in
      // later steps, so the first step named is the one to look at.
      EXPECT_EQ(wired.connections, wired.receiversAmong(step.alive)) << wired.name << ", " << step.name;
    }
  }
}

}  // namespace
}  // namespace sorvan::test
