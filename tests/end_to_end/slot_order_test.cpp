// Applications and media libraries that were built earlier call by slot. Every other test is built with today's
// headers, and would not notice an operation that has moved.
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "sorvan/media/media_library.h"
#include "sorvan/sorvan.h"

namespace sorvan::test {
namespace {

using Slots = std::vector<size_t>;

// A virtual destructor takes two entries of the table.
constexpr size_t kDestructor = 2;

// A pointer to a virtual operation holds its offset in the table, to which some processors add 1.
size_t slotOf(auto operation) {
  uintptr_t offset = 0;
  std::memcpy(&offset, &operation, sizeof offset);
  return offset / sizeof(void*);
}

Slots slotsOf(auto... operations) { return {slotOf(operations)...}; }

void expectSlotsFrom(size_t first, auto... operations) {
  Slots consecutive(sizeof...(operations));
  std::iota(consecutive.begin(), consecutive.end(), first);
  EXPECT_EQ(slotsOf(operations...), consecutive);
}

TEST(SlotOrder, OfTheEngine) {
  using E = IRtcEngineEx;
  expectSlotsFrom(0, &E::release, &E::initialize, &E::queryInterface, &E::getVersion, &E::getErrorDescription,
                  &E::joinChannel, &E::leaveChannel, &E::renewDynamicKey, &E::setChannelProfile, &E::startEchoTest,
                  &E::stopEchoTest, &E::enableNetworkTest, &E::disableNetworkTest, &E::enableVideo, &E::disableVideo,
                  &E::startPreview, &E::stopPreview, &E::setVideoProfile, &E::setupRemoteVideo, &E::setupLocalVideo,
                  &E::getCallId, &E::rate, &E::reportCallProblem, &E::registerPacketObserver, &E::setVideoRenderFactory,
                  &E::setEncryptionSecret);
  expectSlotsFrom(26 + kDestructor, &E::releaseAndWait, &E::initializeEx, &E::setVideoCanvas, &E::setParameters,
                  &E::getParameters, &E::setProfile, &E::getProfile, &E::setNetworkInfo, &E::enableVendorMessage,
                  &E::disableVendorMessage, &E::sendVendorMessage, &E::sendReportMessage, &E::queryVideoProfile,
                  &E::getEngineContext, &E::enableLogCallback, &E::makeQualityReportUrl, &E::getInfoString,
                  &E::reportWebAgentVideoStats, &E::writeLog);
}

TEST(SlotOrder, OfWhatTheEngineHandsOut) {
  expectSlotsFrom(0, &IString::empty, &IString::c_str, &IString::data, &IString::length, &IString::release);
  using P = IRtcEngineParameter;
  expectSlotsFrom(0, &P::release, &P::setBool, &P::setInt, &P::setUInt, &P::setNumber, &P::setString, &P::setObject,
                  &P::getBool, &P::getInt, &P::getUInt, &P::getNumber, &P::getString, &P::getObject, &P::getArray,
                  &P::setParameters, &P::setProfile, &P::convertPath);
  using A = IAudioDeviceManager;
  expectSlotsFrom(0, &A::enumeratePlaybackDevices, &A::enumerateRecordingDevices, &A::setPlaybackDevice,
                  &A::getPlaybackDevice, &A::setPlaybackDeviceVolume, &A::getPlaybackDeviceVolume,
                  &A::setRecordingDevice, &A::getRecordingDevice, &A::setRecordingDeviceVolume,
                  &A::getRecordingDeviceVolume, &A::startPlaybackDeviceTest, &A::stopPlaybackDeviceTest,
                  &A::startRecordingDeviceTest, &A::stopRecordingDeviceTest, &A::release);
  using V = IVideoDeviceManager;
  expectSlotsFrom(0, &V::enumerateVideoDevices, &V::setDevice, &V::getDevice, &V::startDeviceTest, &V::stopDeviceTest,
                  &V::release);
  using AC = IAudioDeviceCollection;
  expectSlotsFrom(0, &AC::getCount, &AC::getDevice, &AC::setDevice, &AC::release);
  using VC = IVideoDeviceCollection;
  expectSlotsFrom(0, &VC::getCount, &VC::getDevice, &VC::setDevice, &VC::release);
}

TEST(SlotOrder, OfWhatTheApplicationImplements) {
  using H = IRtcEngineEventHandlerEx;
  expectSlotsFrom(
      kDestructor, &H::onJoinChannelSuccess, &H::onRejoinChannelSuccess, &H::onWarning, &H::onError, &H::onAudioQuality,
      &H::onAudioVolumeIndication, &H::onLeaveChannel, &H::onRtcStats, &H::onMediaEngineNotice1105,
      &H::onMediaEngineNotice1107, &H::onLastmileQuality, &H::onFirstLocalVideoFrame, &H::onFirstRemoteVideoDecoded,
      &H::onFirstRemoteVideoFrame, &H::onUserJoined, &H::onUserOffline, &H::onUserMuteAudio, &H::onUserMuteVideo,
      &H::onUserEnableVideo, &H::onApiCallExecuted, &H::onLocalVideoStats, &H::onRemoteVideoStats, &H::onCameraReady,
      &H::onVideoStopped, &H::onConnectionLost, &H::onConnectionInterrupted, &H::onRecordingServiceStatus,
      &H::onMediaEngineLoadSuccess, &H::onMediaEngineStartCallSuccess, &H::onAudioTransportStats,
      &H::onVideoTransportStats, &H::onDataEvent14000, &H::onEvent, &H::onUnusedEvent34, &H::onVendorMessage);
  using O = IPacketObserver;
  expectSlotsFrom(0, &O::onSendAudioPacket, &O::onSendVideoPacket, &O::onReceiveAudioPacket, &O::onReceiveVideoPacket);
}

TEST(SlotOrder, OfTheMediaLibrary) {
  using C = IChatEngine;
  EXPECT_EQ(slotsOf(&C::release, &C::init, &C::initVideo, &C::terminate, &C::startCall, &C::stopCall, &C::isCalling,
                    &C::setParameters, &C::audioEngine, &C::videoEngine, &C::getStatistics, &C::setBool, &C::setInt,
                    &C::setString, &C::setObject, &C::getParameter, &C::setChannelProfile),
            (Slots{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 15, 16, 17, 18}));
  using A = IAudioEngine;
  EXPECT_EQ(slotsOf(&A::setTransport, &A::deliverAudio, &A::setJitterStatistics, &A::setPacketization, &A::setDtx,
                    &A::setMaxPlayoutDelay, &A::setMinPlayoutDelay),
            (Slots{3, 5, 6, 22, 24, 34, 35}));
  using V = IVideoEngine;
  EXPECT_EQ(slotsOf(&V::deliverVideo, &V::deliverRtcp, &V::setListener, &V::onTick, &V::startCapture, &V::isCapturing,
                    &V::startRemoteRender, &V::isRendering, &V::startLocalRender, &V::setCodec, &V::setResolution,
                    &V::setBitrate, &V::targetBitrate, &V::setFrameRate, &V::setBitrateLimit, &V::setRotation,
                    &V::switchStream),
            (Slots{3, 4, 5, 7, 8, 10, 12, 14, 15, 21, 23, 24, 25, 27, 28, 32, 34}));
  using T = ITraceService;
  EXPECT_EQ(slotsOf(&T::release, &T::open, &T::stop, &T::setFile, &T::setCallback, &T::setFilter, &T::write, &T::flush),
            (Slots{0, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(slotsOf(&IMediaText::text, &IMediaText::release), (Slots{1, 4}));
}

}  // namespace
}  // namespace sorvan::test
