/*
 * Checks the edge of the public interface: what each call answers before initialization, to bad
 * arguments and at the limits of a value, and in which form events reach a handler. The fixture's
 * engine starts uninitialized, and a test that needs it running initializes it first, with
 * parameters of its own where these matter. A call that is refused at once returns the negated
 * error code. A failure that turns up later, after the call was accepted, arrives as an event with
 * the positive code, so those tests wait for the event before they look at what was recorded.
 */
#include <string>

#include <gmock/gmock.h>

#include "sorvan/json_wrapper.h"
#include "tests/end_to_end/application.h"
#include "tests/support/hex.h"

namespace sorvan::test {
namespace {

using testing::Contains;
using testing::Each;
using testing::EndsWith;

using InterfaceTest = ApplicationTest;

TEST(ExportsTest, TellTheVersionAndDescribeErrors) {
  int build = 0;
  EXPECT_STREQ(getSorvanRtcEngineVersion(&build), "1.5.2");
  EXPECT_EQ(build, 135);
  EXPECT_STREQ(getSorvanRtcEngineVersion(nullptr), "1.5.2");

  EXPECT_STREQ(getSorvanRtcEngineErrorDescription(0), "no error");
  EXPECT_STREQ(getSorvanRtcEngineErrorDescription(106), "open channel timed out (server no response)");
  // This compares the pointers and not the characters: both codes must give the very same string.
  EXPECT_EQ(getSorvanRtcEngineErrorDescription(5), getSorvanRtcEngineErrorDescription(8));
  // A code without a description gives an empty string and not a null pointer, so callers can
  // print the result unchecked.
  for (const int code : {-2, 19, 110, 1022}) EXPECT_STREQ(getSorvanRtcEngineErrorDescription(code), "") << code;
}

TEST_F(InterfaceTest, BeforeInitializationOnlyWhatNeedsNoEngineWorks) {
  IString* text = nullptr;
  void* manager = nullptr;
  JsonWrapper json;
  VideoProfile profile;
  // A braced list evaluates its calls from left to right, and one matcher then checks them all.
  // Some arguments are bad as well, such as the empty parameters, which shows that the lack of an
  // engine is reported first. With a null key even the invalid channel name gets this answer,
  // whereas with a key given the name is checked before the engine, as the test of channel names
  // relies on.
  const std::vector<int> results = {engine->joinChannel(nullptr, "not/valid", nullptr, 1),
                                    engine->joinChannel("key", "lobby", nullptr, 1),
                                    engine->leaveChannel(),
                                    engine->renewDynamicKey("key"),
                                    engine->setChannelProfile(1),
                                    engine->startEchoTest(),
                                    engine->stopEchoTest(),
                                    engine->enableNetworkTest(),
                                    engine->disableNetworkTest(),
                                    engine->enableVideo(),
                                    engine->disableVideo(),
                                    engine->startPreview(),
                                    engine->stopPreview(),
                                    engine->setVideoProfile(20),
                                    engine->setupRemoteVideo({.uid = 1}),
                                    engine->setupLocalVideo({}),
                                    engine->getCallId(&text),
                                    engine->rate("id", 5, nullptr),
                                    engine->reportCallProblem("id", nullptr),
                                    engine->registerPacketObserver(nullptr),
                                    engine->setEncryptionSecret(nullptr),
                                    engine->setParameters("{}"),
                                    engine->setParameters(""),
                                    engine->getParameters("[]", json),
                                    engine->setProfile("{}", true),
                                    engine->getProfile(json),
                                    engine->setNetworkInfo({}),
                                    engine->enableVendorMessage(),
                                    engine->disableVendorMessage(),
                                    engine->sendVendorMessage("x", 1),
                                    engine->sendReportMessage("x", 1, 0),
                                    engine->queryVideoProfile(20, profile),
                                    engine->enableLogCallback(true),
                                    engine->makeQualityReportUrl("lobby", 1, 0, 0, &text),
                                    engine->reportWebAgentVideoStats({}),
                                    engine->queryInterface(kAudioDeviceManagerId, &manager),
                                    engine->queryInterface(kVideoDeviceManagerId, &manager)};
  EXPECT_THAT(results, Each(-kErrNotInitialized));
  // A refused call must leave its output pointer as it was.
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(manager, nullptr);

  EXPECT_EQ(engine->getEngineContext(), nullptr);
  // Turning the callback off succeeds without an engine, although turning it on is refused in the
  // list above.
  EXPECT_EQ(engine->enableLogCallback(false), kOk);
  EXPECT_STREQ(engine->getVersion(nullptr), "1.5.2");
  EXPECT_STREQ(engine->getErrorDescription(7), "not initialized");
  EXPECT_STREQ(engine->getInfoString(), "Unknown");
}

TEST_F(InterfaceTest, RefusesBadArguments) {
  initialize();
  // One character more than a message may have. The last line of this test sends exactly the
  // maximum, which must pass.
  const std::string message(kMaxMessageLength + 1, 'm');
  const std::string huge(70'000, '7');
  // Two of these make 70,000 characters, as many as the single long text, once a join carries them
  // as key and info together.
  const std::string half(35'000, '7');
  IString* text = nullptr;
  void* found = nullptr;
  JsonWrapper json;
  int number = 0;
  const std::vector<int> results = {
      engine->queryInterface(0, &found), engine->queryInterface(4, &found), engine->setChannelProfile(-1),
      engine->setChannelProfile(3), engine->setupRemoteVideo({}), engine->rate("", 5, ""), engine->setParameters(""),
      engine->sendVendorMessage("x", 0), engine->sendVendorMessage(message.data(), message.size()),
      engine->sendReportMessage(message.data(), message.size(), 0), parameters->setBool("", true),
      parameters->setProfile("", true), parameters->convertPath("", &text),
      // Null pointers.
      engine->queryInterface(kEngineParameterId, nullptr), engine->renewDynamicKey(nullptr), engine->getCallId(nullptr),
      engine->rate(nullptr, 5, ""), engine->setParameters(nullptr), engine->getParameters(nullptr, json),
      engine->setProfile(nullptr, true), engine->sendVendorMessage(nullptr, 1),
      engine->makeQualityReportUrl(nullptr, 1, 0, 0, &text), engine->makeQualityReportUrl("lobby", 1, 0, 0, nullptr),
      parameters->setInt(nullptr, 1), parameters->setString("a.b", nullptr), parameters->setObject("a.b", nullptr),
      parameters->getInt(nullptr, number), parameters->getString("rtc.call_id", nullptr),
      parameters->convertPath("a", nullptr),
      // Too long for a command.
      engine->setParameters(huge.c_str()), engine->getParameters(huge.c_str(), json),
      engine->setProfile(huge.c_str(), false), engine->joinChannel(half.c_str(), "lobby", half.c_str(), 1)};
  EXPECT_THAT(results, Each(-kErrInvalidArgument));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(text, nullptr);

  // This call has no result to collect, so the test only shows that it survives a null text.
  engine->writeLog(1, nullptr);
  EXPECT_EQ(engine->sendVendorMessage(message.data(), kMaxMessageLength), kOk);
}

TEST_F(InterfaceTest, AChannelsNameHasUpTo64PrintableCharactersButForFive) {
  // Without an engine, a name that passes gets as far as the command queue.
  const auto passes = [&](const std::string& name) {
    // Only two answers are possible here: the name is refused, or it passes and the missing engine
    // is what stops the join.
    const int result = engine->joinChannel("key", name.c_str(), nullptr, 1);
    EXPECT_THAT(result, testing::AnyOf(-kErrNotInitialized, -kErrInvalidChannelName));
    return result != -kErrInvalidChannelName;
  };
  // Zero is left out because it would end the C string early and test the name "a" instead.
  for (int byte = 1; byte <= 0xFF; ++byte) {
    const char character = static_cast<char>(byte);
    // The range from space to tilde is 32 to 126, which is 95 characters, and without the five
    // excluded ones 90 remain. The comparison uses the int, since a char above 127 may be
    // negative.
    const bool allowed = byte >= ' ' && byte <= '~' && std::string("\"'*/\\").find(character) == std::string::npos;
    EXPECT_EQ(passes({'a', character}), allowed) << byte;
  }
  EXPECT_TRUE(passes(std::string(64, 'a')));
  EXPECT_FALSE(passes(std::string(65, 'a')));
  EXPECT_FALSE(passes(""));
  EXPECT_EQ(engine->joinChannel("key", nullptr, nullptr, 1), -kErrInvalidChannelName);
}

TEST_F(InterfaceTest, WithoutAnyKeyThereIsNoJoin) {
  auto params = initParams(events, folder);
  params.vendorKey = nullptr;
  ASSERT_EQ(engine->initializeEx(params), kOk);

  // With a null key the engine's own key would have to serve, and as there is none, the call
  // itself refuses. The next join is accepted, and its failure comes later as an event.
  EXPECT_EQ(engine->joinChannel(nullptr, "lobby", nullptr, 1), -kErrInvalidArgument);
  EXPECT_EQ(engine->joinChannel("", "lobby", nullptr, 1), kOk);
  EXPECT_TRUE(executed("rtc.api.join_channel", kErrInvalidVendorKey));
}

TEST_F(InterfaceTest, ACallHasAnIdWhileItRuns) {
  initialize();
  IString* id = nullptr;
  EXPECT_EQ(engine->getCallId(&id), -kErrFailed);
  EXPECT_EQ(id, nullptr);

  ASSERT_EQ(engine->joinChannel(nullptr, "lobby", nullptr, 1), kOk);
  ASSERT_EQ(engine->getCallId(&id), kOk);
  // The pointer still holds the first id, which the getter has to release before it stores the new
  // one.
  ASSERT_EQ(engine->getCallId(&id), kOk) << "and releases the first";
  ASSERT_EQ(engine->leaveChannel(), kOk);
  // The id is gone as soon as leaveChannel has returned, with no event to wait for. The failing
  // getter must also leave the pointer alone, because the next line still reads the earlier id
  // from it.
  EXPECT_EQ(engine->getCallId(&id), -kErrFailed);
  EXPECT_THAT(take(id), testing::MatchesRegex("[0-9A-F]{32}"));
}

TEST_F(InterfaceTest, MakesTheAddressOfAQualityReport) {
  const ScopedVariable host("SORVAN_REPORT_WEB_HOST", "reports.localhost:81");
  auto params = initParams(events, folder);
  // The # would begin a fragment in a URL, so it must appear as %23 in the result.
  params.vendorKey = "k#y";
  ASSERT_EQ(engine->initializeEx(params), kOk);
  // Gives the URL, or the error code as text, so that both kinds of outcome can be compared as
  // strings.
  const auto urlOf = [&](const std::string& channel, uint32_t listener, uint32_t speaker, int format) {
    IString* url = nullptr;
    const int result = engine->makeQualityReportUrl(channel.c_str(), listener, speaker, format, &url);
    return result == kOk ? take(url) : std::to_string(result);
  };

  const std::string page = "http://reports.localhost:81/kavsdk/public/report?";
  // The channel's name tries to smuggle in a second listener, but its &, = and + are escaped. A
  // speaker of zero leaves that field out of the query.
  EXPECT_EQ(urlOf("a &listener=+1", 7, 0, kQualityReportData),
            page + "listener=7&venderID=k%23y&channelName=a%20%26listener%3D%2B1");
  // This speaker is larger than a signed 32-bit integer can hold, so it would turn negative if it
  // were printed as one.
  EXPECT_EQ(urlOf("lobby", 7, 4'000'000'000, kQualityReportHtml),
            page + "speaker=4000000000&listener=7&venderID=k%23y&channelName=lobby&needHtml=1");
  EXPECT_EQ(urlOf("lobby", 0, 1, kQualityReportData), "-2");

  // The limit of 255 applies to the text before escaping and without needHtml. The page takes 49
  // characters and the fields 36, which leaves 170 for the name. That many ampersands pass
  // although they grow to 510 characters, while 171 plain letters are refused. The limit of 64 for
  // joining a channel does not apply here.
  const size_t room = 255 - (page + "listener=7&venderID=k#y&channelName=").size();
  EXPECT_THAT(urlOf(std::string(room, '&'), 7, 0, kQualityReportHtml), EndsWith("%26&needHtml=1"));
  EXPECT_EQ(urlOf(std::string(room + 1, 'a'), 7, 0, kQualityReportData), "-1");
}

TEST_F(InterfaceTest, AnExtendedHandlerSeesEachEventPackedFirst) {
  initialize();
  engine->leaveChannel();
  ASSERT_TRUE(executed("rtc.api.leave_channel", kErrLeaveRejected));

  // Numbers are packed with the low byte first. The leading 0x1c is 28, the size of the whole
  // payload: two bytes for the size itself, two for the length of the name, 0x14 or 20 for the
  // name and four for the result.
  EXPECT_EQ(events.payloads(kEventApiCallExecuted).front(),
            fromHex("1c00 1400") + "rtc.api.start_engine" + fromHex("00000000"));
  // Nothing waits for this event, so the error has to be delivered before the executed call that
  // was awaited above.
  EXPECT_THAT(events.payloads(kEventError), Contains(fromHex("0800 12000000 0000")));
}

TEST_F(InterfaceTest, APlainHandlerGetsOnlyItsOwnOperations) {
  auto params = initParams(events, folder);
  // The recorder stays the same and is only announced as a plain handler. Errors must then reach
  // it through onError alone, with no packed form, and the log callback is refused.
  params.isExHandler = false;
  ASSERT_EQ(engine->initializeEx(params), kOk);
  engine->leaveChannel();
  ASSERT_TRUE(executed("rtc.api.leave_channel", kErrLeaveRejected));

  EXPECT_EQ(events.count(Event::error, kErrLeaveRejected), 1);
  EXPECT_TRUE(events.payloads(kEventError).empty());
  EXPECT_EQ(engine->enableLogCallback(true), -kErrInvalidArgument);
}

}  // namespace
}  // namespace sorvan::test
