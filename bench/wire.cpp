/*
 * Plays the relay end of the measured paths over one nonblocking UDP socket. serve() drains the
 * socket and passes each datagram with its kernel arrival time to handle(), which counts intact
 * video and answers logins and pings through send(). No thread is started here, so nothing is
 * counted or answered until the owner calls serve().
 */
#include "bench/wire.h"

#include <sys/socket.h>

#include <array>
#include <cstring>

#include "bench/measure.h"
#include "commons/time/clock.h"
#include "sessions/packets/media_packets.h"
#include "sessions/packets/relay_packets.h"
#include "standins/services/server.h"
#include "standins/services/ticket.h"

namespace sorvan::bench {
namespace {

// Linux caps larger requests at the system's maximum without an error, so the real size may be
// smaller.
constexpr int kSocketBufferSize = 1024 * 1024;

void setOption(const file_descriptor& socket, int option, int value) {
  require(setsockopt(socket.get(), SOL_SOCKET, option, &value, sizeof value) == 0, "cannot set a socket up");
}

}  // namespace

file_descriptor openSocket(const ip::sockaddr_t& address) {
  file_descriptor opened(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  // Also catches a failed socket(), whose -1 bind() refuses.
  require(bind(opened.get(), &address.any, address.length()) == 0, "cannot bind a socket");
  setOption(opened, SO_RCVBUF, kSocketBufferSize);
  setOption(opened, SO_SNDBUF, kSocketBufferSize);
  return opened;
}

std::string makeDatagram(uint32_t uid, uint16_t seq) {
  PVideoData3 video;
  video.uid = uid;
  video.seq = seq;
  video.ts = static_cast<uint16_t>(tick_ms());
  // With 4 packets a frame, seq 5 becomes index 1 of frame 1.
  video.info = seq / kPacketsPerFrame;
  video.mark1 = kPacketsPerFrame;
  video.mark2 = seq % kPacketsPerFrame;
  video.payload = kPayload;
  return pack_to_string(video).value();
}

Wire::Wire(const std::string& host)
    : address_(ip::to_address(host, standin::kRelayPort)), socket_(openSocket(address_)) {
  // The kernel stamps each datagram, so a measured delay leaves out the wait until serve() reads
  // it.
  setOption(socket_, SO_TIMESTAMPNS, 1);
}

void Wire::send(const ip::sockaddr_t& to, std::string_view datagram) const {
  require(sendto(socket_.get(), datagram.data(), datagram.size(), 0, &to.any, to.length()) > 0, "cannot send");
}

void Wire::serve() {
  while (true) {
    ip::sockaddr_t from;
    std::array<char, kLargestDatagram> bytes;
    iovec buffer{bytes.data(), bytes.size()};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(timespec))> control;
    // Set up afresh for each datagram, as recvmsg() overwrites both lengths.
    msghdr message{.msg_name = &from,
                   .msg_namelen = sizeof from,
                   .msg_iov = &buffer,
                   .msg_iovlen = 1,
                   .msg_control = control.data(),
                   .msg_controllen = control.size()};
    const ssize_t size = recvmsg(socket_.get(), &message, 0);
    // An empty socket gives -1 at once, which ends the loop.
    if (size < 0) return;

    cmsghdr* stamp = CMSG_FIRSTHDR(&message);
    require(stamp != nullptr && stamp->cmsg_type == SCM_TIMESTAMPNS, "a datagram came without its time");
    timespec arrival{};
    std::memcpy(&arrival, CMSG_DATA(stamp), sizeof arrival);
    handle(from, std::string_view(bytes.data(), size), toDuration(arrival));
  }
}

void Wire::handle(const ip::sockaddr_t& from, std::string_view datagram, std::chrono::nanoseconds arrival) {
  // Video with any other payload is not counted, so a sender that waits for a damaged packet times
  // out.
  if (const auto video = standin::readAs<PVideoData3>(datagram); video && video->payload == kPayload) {
    users_[video->uid] = from;
    ++arrivals_;
    lastArrival_ = arrival;
  } else if (standin::readAs<PLoginKav_v5>(datagram)) {
    PLoginKavRes_v2 welcome;
    welcome.serverTs = now_ms();
    send(from, pack_to_string(welcome).value());
  } else if (const auto ping = standin::readAs<PPing1_v3>(datagram)) {
    PPong1_v3 pong;
    pong.cid = ping->cid;
    pong.uid = ping->uid;
    pong.seq = ping->seq;
    pong.echoedTs = ping->ts;
    pong.serverTs = tick_ms();
    send(from, pack_to_string(pong).value());
  }
}

}  // namespace sorvan::bench
