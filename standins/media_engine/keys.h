// The stand-in media library's own keys, read and set like any parameter while a media engine exists. They start
// afresh with each media engine. Besides these, any "che." key reads back as it was last set.
#pragma once

namespace sorvan::standin::key {

// Packets so far. `sent` are those that the engine accepted; each one `received` is either `verified` or `corrupt`.
inline constexpr char kAudioSent[] = "che.standin.audio.sent";
inline constexpr char kAudioReceived[] = "che.standin.audio.received";
inline constexpr char kAudioVerified[] = "che.standin.audio.verified";
inline constexpr char kAudioCorrupt[] = "che.standin.audio.corrupt";
inline constexpr char kVideoSent[] = "che.standin.video.sent";
inline constexpr char kVideoReceived[] = "che.standin.video.received";
inline constexpr char kVideoVerified[] = "che.standin.video.verified";
inline constexpr char kVideoCorrupt[] = "che.standin.video.corrupt";
inline constexpr char kRtcpSent[] = "che.standin.rtcp.sent";
inline constexpr char kRtcpReceived[] = "che.standin.rtcp.received";
inline constexpr char kRtcpVerified[] = "che.standin.rtcp.verified";
inline constexpr char kRtcpCorrupt[] = "che.standin.rtcp.corrupt";

// What the library was last told; absent until then.
inline constexpr char kProfile[] = "che.standin.profile";
inline constexpr char kHints[] = "che.standin.hints";
inline constexpr char kChannelProfile[] = "che.standin.channel_profile";
inline constexpr char kDtx[] = "che.standin.audio.dtx";
inline constexpr char kFramesPerPacket[] = "che.standin.audio.frames_per_packet";
inline constexpr char kInterleavesPerPacket[] = "che.standin.audio.interleaves_per_packet";
inline constexpr char kMinPlayoutDelay[] = "che.standin.audio.min_playout_delay";
inline constexpr char kMaxPlayoutDelay[] = "che.standin.audio.max_playout_delay";
inline constexpr char kVideoCodec[] = "che.standin.video.codec";
inline constexpr char kWidth[] = "che.standin.video.width";
inline constexpr char kHeight[] = "che.standin.video.height";
inline constexpr char kFrameRate[] = "che.standin.video.frame_rate";
inline constexpr char kBitrate[] = "che.standin.video.bitrate";  // bits a second
inline constexpr char kBitrateLimit[] = "che.standin.video.bitrate_limit";

// To be set.
inline constexpr char kAudioSend[] = "che.standin.audio.send";          // false: the microphone stalls
inline constexpr char kAudioRegular[] = "che.standin.audio.regular";    // false: audio travels as broadcasts
inline constexpr char kAudioSequence[] = "che.standin.audio.sequence";  // of the next packet
inline constexpr char kDualStream[] = "che.standin.video.dual_stream";  // true: the low stream is sent as well

}  // namespace sorvan::standin::key
