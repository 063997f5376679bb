/// @file
/// The video side of the media library. media_library.h has the rules for results, threads and ending.
#pragma once

#include <cstdint>

#include "sorvan/media/video_statistics.h"

namespace sorvan {

enum VideoCodecId : int { kVideoCodecVp8 = 0, kVideoCodecH264 = 1, kVideoCodecEvp = 6, kVideoCodecE264 = 7 };

/// A sender may encode its video in several sizes; each receiver gets one of them.
enum VideoStreamType : uint8_t { kVideoStreamHigh = 0, kVideoStreamLow = 1, kVideoStreamMedium = 2 };

enum VideoFrameKind : uint8_t { kVideoKeyFrame = 0, kVideoDeltaFrame = 1, kVideoRecoveryFrame = 2 };

/// One packet of an encoded frame. Keep it to about a kilobyte: it travels as one datagram.
struct VideoFramePacket {
  const void* data = nullptr;
  uint16_t length = 0;
  uint32_t frameNumber = 0;  ///< Its low 24 bits travel.
  uint8_t packetCount = 0;   ///< Of this frame. 0 from a sender whose packet form lacks it, as is `packetIndex`.
  uint8_t packetIndex = 0;
  /// Travels unchanged. 3 with an `extension` of 0 marks an older sender, for which kVideoCodecEvp is selected.
  uint8_t codec = 0;
  uint8_t kind = 0;       ///< A VideoFrameKind.
  uint8_t stream = 0;     ///< A VideoStreamType. Only the high and the low stream can be sent.
  uint8_t flags = 0;      ///< The library's own, but for bit 0x02. They do not reach the receiving library.
  uint8_t extension = 0;  ///< Describes the payload's form to the receiving SORVANRTC; 0 on delivery.
};

/// Implemented by SORVANRTC: carries encoded video to the channel and hears how video is doing.
class IVideoListener {
 public:
  /// Returns 0, or -kErrNotReady while the call has no link.
  virtual int sendVideo(const VideoFramePacket& packet) = 0;
  /// Sends feedback to the library of `uid`, or of everybody for 0. It is neither repeated nor encrypted. Returns
  /// `length`, or -kErrNotReady while the call has no link.
  virtual int sendRtcp(uint32_t uid, const void* data, uint16_t length) = 0;
  /// The first frame of `uid` was shown.
  virtual void onFirstRemoteFrame(uint32_t uid, int width, int height) = 0;
  /// The first frame since IVideoEngine::startCapture() was shown.
  virtual void onFirstLocalFrame(int width, int height) = 0;
  /// The first frame of `uid` was decoded. IVideoEngine::startRemoteRender() follows.
  virtual void onRemoteFrameDecoded(uint32_t uid, int width, int height) = 0;
  /// Only logged.
  virtual void onRemoteVideoInterrupted(uint32_t uid) = 0;
  /// About every two seconds during a call.
  virtual void onVideoStatistics(const LocalVideoStatistics& local, const RemoteVideoStatistics* remotes,
                                 int count) = 0;
  /// Asks to be given another VideoStreamType of `uid`.
  virtual void onStreamRequest(uint32_t uid, int stream) = 0;
  /// Ignored.
  virtual void onCaptureStopped() = 0;
  /// Only logged.
  virtual void onViewSizeChanged(uint32_t uid, int width, int height) = 0;

 protected:
  ~IVideoListener() = default;
};

/// Belongs to its IChatEngine. Called on the worker; deliverVideo(), deliverRtcp() and onTick() may instead be called
/// on one other thread, which runs beside the worker's calls.
class IVideoEngine {
 public:
  virtual void reserved0() {}
  virtual void reserved1() {}
  virtual void reserved2() {}
  /// Takes a packet that `uid` sent. Packets may be missing, late or out of order, and their bytes are untrusted.
  virtual int deliverVideo(uint32_t uid, const VideoFramePacket& packet) = 0;
  /// Takes what the library of `uid` gave to IVideoListener::sendRtcp().
  virtual int deliverRtcp(uint32_t uid, const void* data, uint16_t length) = 0;
  /// `listener` lives until IChatEngine::terminate() returns.
  virtual int setListener(IVideoListener* listener) = 0;
  virtual void reserved6() {}
  /// Every two seconds during a call, for housekeeping.
  virtual void onTick() = 0;
  /// Starts the chosen camera; its frames are sent while a call runs. `flags` is 0. Returns -kErrCameraNotAuthorized
  /// when access is denied. media_key::kLocalCapture stops it.
  virtual int startCapture(int flags) = 0;
  virtual void reserved9() {}
  virtual bool isCapturing() = 0;
  virtual void reserved11() {}
  /// Shows `uid` in the view that is bound to it, now or later. Called again whenever a view is bound.
  virtual int startRemoteRender(uint32_t uid) = 0;
  virtual void reserved13() {}
  /// Whether any video, local or remote, is being shown.
  virtual bool isRendering() = 0;
  /// Like startRemoteRender(), for the camera.
  virtual int startLocalRender() = 0;
  virtual void reserved16() {}
  virtual void reserved17() {}
  virtual void reserved18() {}
  virtual void reserved19() {}
  virtual void reserved20() {}
  /// `codec` is a VideoCodecId.
  virtual int setCodec(int codec) = 0;
  virtual void reserved22() {}
  virtual int setResolution(uint16_t width, uint16_t height) = 0;
  virtual int setBitrate(int bitsPerSecond) = 0;
  /// The bits per second that the encoder is aiming at. Not called at present.
  virtual int targetBitrate() = 0;
  virtual void reserved26() {}
  /// `stream` is kVideoStreamHigh.
  virtual int setFrameRate(int stream, int framesPerSecond) = 0;
  /// A ceiling on the bitrate, whatever setBitrate() asks for; 0 for none. Not called at present.
  virtual int setBitrateLimit(int bitsPerSecond) = 0;
  virtual void reserved29() {}
  virtual void reserved30() {}
  virtual void reserved31() {}
  /// Called with 0 when the video side has come up.
  virtual int setRotation(int degrees) = 0;
  virtual void reserved33() {}
  /// `uid` is switching to this VideoStreamType of the local video, and needs a key frame of it.
  virtual int switchStream(uint32_t uid, uint8_t stream) = 0;

 protected:
  ~IVideoEngine() = default;
};

}  // namespace sorvan
