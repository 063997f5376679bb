#include "commons/ping/ping_request.h"

#include <algorithm>
#include <utility>

#include "commons/log/log.h"
#include "commons/util/raw_bytes.h"

namespace sorvan {
namespace {

// An echo carries the tick at which it left.
using echo_payload = uint64_t;

}  // namespace

std::optional<ping_result> interpret_echo_answer(const std::string& host, const echo_answer& answer, uint64_t now) {
  if (answer.kind == echo_answer::Kind::netUnreachable) return ping_result{host, ping_status::netUnreachable};
  if (answer.kind == echo_answer::Kind::hostUnreachable) return ping_result{host, ping_status::hostUnreachable};

  const std::string from = ip::address_to_string(answer.from);
  if (ip::is_ipv4_address(host)) {
    if (from != host) log(LogLevel::warning, "mismatch ip: expected %s actual %s", host.c_str(), from.c_str());
    if (from != host || answer.data.size() != sizeof(echo_payload)) return std::nullopt;
  } else if (answer.kind != echo_answer::Kind::reply || answer.data.size() < sizeof(uint32_t)) {
    return ping_result{host, ping_status::unknownError};
  }
  return ping_result{from, ping_status::ok, static_cast<uint32_t>(now - from_bytes<echo_payload>(answer.data))};
}

ping_request::ping_request(std::string host, std::string source_ipv6, int interval_ms, int echo_timeout_ms)
    : host_(std::move(host)),
      source_ipv6_(std::move(source_ipv6)),
      interval_ms_(interval_ms),
      echo_timeout_ms_(std::max(echo_timeout_ms, 0)) {}

std::optional<ping_result> ping_request::advance(uint64_t now) {
  if (state_ == State::due && deadline_.value_or(now) <= now) send(now);
  if (state_ != State::waiting) return std::nullopt;

  const std::optional<echo_answer> answer = echo_->receive();
  if (!answer && now < *deadline_) return std::nullopt;
  finish_echo(now);
  return answer ? interpret_echo_answer(host_, *answer, now) : ping_result{host_, ping_status::timedOut};
}

std::optional<int> ping_request::descriptor() const {
  if (state_ != State::waiting) return std::nullopt;
  return echo_->descriptor();
}

void ping_request::resume() {
  if (state_ != State::cancelled) return;
  state_ = State::due;
  if (echo_) deadline_.reset();
}

void ping_request::send(uint64_t now) {
  echo_.reset();
  deadline_.reset();
  // A name would become the zero address, for which the machine itself answers.
  const ip::sockaddr_t destination = ip::to_address(host_, 0);
  if (!ip::is_valid_ipv4(destination) && !ip::is_valid_ipv6(destination)) return;

  log(LogLevel::debug, "ping host %s", host_.c_str());
  const ip::sockaddr_t source = ip::to_address(source_ipv6_, 0);
  const bool has_source = destination.family() == AF_INET6 && ip::is_valid_ipv6(source);
  echo_ = icmp_echo::send(destination, has_source ? source : ip::sockaddr_t{}, to_bytes(echo_payload{now}));
  if (!echo_) return;
  state_ = State::waiting;
  deadline_ = now + echo_timeout_ms_;
}

void ping_request::finish_echo(uint64_t now) {
  echo_.reset();
  state_ = interval_ms_ > 0 ? State::due : State::done;
  deadline_ = now + std::max(interval_ms_, 0);
}

}  // namespace sorvan
