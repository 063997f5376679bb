#include "report/recording/timed_request.h"

#include <utility>

#include "commons/event/event_engine.h"

namespace sorvan {
namespace {

constexpr uint64_t kTimeoutMs = 10'000;

}  // namespace

TimedRequest::TimedRequest(event_engine& loop, WebRequest::Completion onResponse, std::function<void()> onTimeout)
    : loop_(loop), onResponse_(std::move(onResponse)), onTimeout_(std::move(onTimeout)), request_(loop, "[rec-s]") {}

TimedRequest::~TimedRequest() = default;

void TimedRequest::send(const std::string& url, const std::string& hostHeader) {
  request_.send(url, hostHeader, std::bind_front(&TimedRequest::onResponse, this));
  if (!timer_) timer_ = loop_.create_timer([this] { onTimeout(); }, kTimeoutMs);
}

void TimedRequest::onResponse(int result, const std::string& body) {
  timer_.reset();
  onResponse_(result, body);
}

void TimedRequest::onTimeout() {
  timer_.reset();
  request_.drop();
  onTimeout_();
}

}  // namespace sorvan
