#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <type_traits>

#include "standins/services/relay_view.h"
#include "tests/end_to_end/caller.h"
#include "tests/support/network_namespace.h"

namespace sorvan::test {
namespace {

using standin::LocalService;
using CallTest = ServiceTest;

std::multiset<std::string> threadNames() {
  std::multiset<std::string> names;
  for (const auto& thread : std::filesystem::directory_iterator("/proc/self/task")) {
    // A thread may end while the folder is being read; its name then cannot be read and is left
    // out.
    if (std::string name; std::getline(std::ifstream(thread.path() / "comm"), name)) names.insert(name);
  }
  return names;
}

TEST_F(CallTest, CarriesAudioVideoAndMessagesBothWays) {
  Caller alice(kAlice);
  Caller bob(kBob);
  ASSERT_TRUE(meet(alice, bob));
  EXPECT_TRUE(alice.receivesMedia());
  EXPECT_TRUE(bob.receivesMedia());

  // A message of zero bytes at the greatest length shows that messages are carried by their length
  // and not as text that ends at a zero.
  const std::string longest(kMaxMessageLength, '\0');
  alice.say("hello");
  bob.say(longest);
  EXPECT_TRUE(bob.events.waitFor(Event::vendorMessage, kAlice, "hello"));
  EXPECT_TRUE(alice.events.waitFor(Event::vendorMessage, kBob, longest));

  alice.engine->leaveChannel();
  EXPECT_TRUE(alice.events.waitFor(Event::leaveChannel));
  EXPECT_TRUE(bob.events.waitFor(Event::userOffline, kAlice, kOfflineQuit));
  EXPECT_EQ(alice.events.all(Event::error), Events{});

  const standin::RelayView seen = service.visit(standin::takeRelayView);
  // Without a secret every media packet is readable by the relay, which also proves that this
  // counter works for the encrypted test below.
  EXPECT_EQ(seen.inTheClear, seen.audio + seen.video);
}

TEST_F(CallTest, WithASecretThePacketThreadsHideAllMediaFromTheRelay) {
  Caller alice(kAlice);
  Caller bob(kBob);
  alice.engine->setEncryptionSecret(kSecret);
  bob.engine->setEncryptionSecret(kSecret);
  ASSERT_TRUE(meet(alice, bob));
  EXPECT_TRUE(alice.receivesMedia());
  // Both engines live in this process, so two threads of a name mean one for each caller.
  EXPECT_EQ(threadNames().count("RtcAudioThread"), 2);
  EXPECT_EQ(threadNames().count("RtcVideoThread"), 2);

  // Bob's video thread goes and comes back while Alice's packets keep arriving.
  bob.engine->disableVideo();
  // Waiting here makes sure that the switch-off has reached the other side before video is
  // switched on again.
  ASSERT_TRUE(alice.events.waitFor(Event::userEnableVideo, kBob, false));
  bob.engine->enableVideo();
  EXPECT_TRUE(alice.receivesMedia());
  EXPECT_TRUE(bob.receivesMedia());

  const standin::RelayView seen = service.visit(standin::takeRelayView);
  // The media must be seen to flow, or the zero below would prove nothing.
  EXPECT_GT(seen.audio, 0);
  EXPECT_GT(seen.video, 0);
  EXPECT_EQ(seen.inTheClear, 0);
}

TEST_F(CallTest, DeviceManagersChooseTheDevicesAndMayGoInMidCall) {
  Caller alice(kAlice);
  Caller bob(kBob);
  auto audio = query<IAudioDeviceManager>(*alice.engine, kAudioDeviceManagerId);
  auto video = query<IVideoDeviceManager>(*alice.engine, kVideoDeviceManagerId);
  ASSERT_TRUE(audio && video);

  // Takes the collection over, and gives the name of the device that it chose.
  const auto chooseSecond = [](auto* collection) {
    // The collection is released when the function returns, so the name is copied into a string
    // first.
    const Owned<std::remove_pointer_t<decltype(collection)>> devices(collection);
    char name[kDeviceTextSize] = {};
    char id[kDeviceTextSize] = {};
    // Index 1 is the second device, so the choice differs from the first in the list. The device
    // is set by its id, and the ids are read back from the managers during the call.
    EXPECT_TRUE(devices && devices->getDevice(1, name, id) == kOk && devices->setDevice(id) == kOk);
    return std::string(name);
  };
  EXPECT_EQ(chooseSecond(audio->enumeratePlaybackDevices()), "Stand-in headphones");
  EXPECT_EQ(chooseSecond(audio->enumerateRecordingDevices()), "Stand-in headset");
  EXPECT_EQ(chooseSecond(video->enumerateVideoDevices()), "Stand-in rear camera");
  alice.engine->startPreview();
  ASSERT_TRUE(alice.events.waitFor(Event::cameraReady));

  ASSERT_TRUE(meet(alice, bob));
  char id[kDeviceTextSize] = {};
  audio->getPlaybackDevice(id);
  EXPECT_STREQ(id, "speaker-1");
  audio->getRecordingDevice(id);
  EXPECT_STREQ(id, "microphone-1");
  video->getDevice(id);
  EXPECT_STREQ(id, "camera-1");

  // The managers are released while the call is running, and media must go on flowing without
  // them.
  audio.reset();
  video.reset();
  EXPECT_TRUE(alice.receivesMedia());
  EXPECT_TRUE(bob.receivesMedia());
  EXPECT_EQ(alice.events.all(Event::error), Events{});
}

// The servers listen where a NAT64 gateway would present them, while the engines are told their IPv4 addresses.
TEST_F(CallTest, ReachesIpv4ServersFromAnIpv6OnlyNetwork) {
  if (!runsInOwnNetwork()) return;
  addLink("lan");
  // With nodad the address is usable at once, without the wait for duplicate address detection.
  ip("address add 2001:db8::2/64 dev lan nodad");
  ip("route add default via 2001:db8::1 dev lan");
  ip("address add 64:ff9b::192.0.2.1/128 dev lo nodad");
  ip("address add 64:ff9b::192.0.2.2/128 dev lo nodad");

  struct Servers {
    explicit Servers(event_engine& loop)
        : directory(loop, "64:ff9b::192.0.2.1", {"192.0.2.2"}), relay(loop, "64:ff9b::192.0.2.2", backbone) {
      relay.acceptAnyTicket();
    }

    // The backbone is declared before the relay, which is built with it and destroyed before it.
    standin::RelayBackbone backbone;
    standin::Directory directory;
    standin::Relay relay;
  };
  // Set before the callers are created, so that their engines start out with this address.
  const ScopedVariable directories("SORVAN_DIRECTORY_ADDRESSES", "192.0.2.1");
  std::optional<Servers> servers;
  // The servers use the loop of the service, so they are created on its thread, and destroyed
  // there too.
  service.visit([&](LocalService&) { servers.emplace(service.loop()); });

  Caller alice(kAlice);
  Caller bob(kBob);
  EXPECT_TRUE(meet(alice, bob) && alice.receivesMedia() && bob.receivesMedia());
  service.visit([&](LocalService&) { servers.reset(); });
}

}  // namespace
}  // namespace sorvan::test
