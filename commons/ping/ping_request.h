#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "commons/ping/ping_status.h"
#include "commons/platform/icmp_echo.h"

namespace sorvan {

struct ping_result {
  std::string host;
  ping_status status = ping_status::unknownError;
  uint32_t round_trip_ms = 0;
};

// What an answer from the network means for the echo that went to `host`; nothing when it is not to be reported.
std::optional<ping_result> interpret_echo_answer(const std::string& host, const echo_answer& answer, uint64_t now);

// The echoes to one host, one at a time.
class ping_request {
 public:
  ping_request(std::string host, std::string source_ipv6, int interval_ms, int echo_timeout_ms);

  // Sends an echo that is due, and takes the answer to one that is out. A send that fails is tried at the next call.
  std::optional<ping_result> advance(uint64_t now);

  // What advance() waits for.
  std::optional<uint64_t> deadline() const { return deadline_; }
  std::optional<int> descriptor() const;

  // Cancelled, or done with its only echo.
  bool is_over() const { return state_ == State::done || state_ == State::cancelled; }

  void cancel() { state_ = State::cancelled; }
  // Takes a cancellation back; the answer to an echo that was out stays lost.
  void resume();

 private:
  enum class State { due, waiting, done, cancelled };

  void send(uint64_t now);
  void finish_echo(uint64_t now);

  std::string host_;
  std::string source_ipv6_;
  int interval_ms_;
  int echo_timeout_ms_;

  State state_ = State::due;
  std::optional<icmp_echo> echo_;
  // Of the echo that is out, else of the next one to go.
  std::optional<uint64_t> deadline_;
};

}  // namespace sorvan
