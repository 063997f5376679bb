#pragma once

#include <functional>
#include <memory>
#include <string>

#include "report/web/web_request.h"

namespace sorvan {

class event_timer;

// A request of the recording client, which ends in an answer or, after ten seconds, in a time-out. One that cannot
// even start times out too, so that the application always hears of it.
class TimedRequest {
 public:
  TimedRequest(event_engine& loop, WebRequest::Completion onResponse, std::function<void()> onTimeout);
  ~TimedRequest();

  void send(const std::string& url, const std::string& hostHeader = {});
  bool isOutstanding() const { return request_.isOutstanding(); }

 private:
  void onResponse(int result, const std::string& body);
  void onTimeout();

  event_engine& loop_;
  const WebRequest::Completion onResponse_;
  const std::function<void()> onTimeout_;
  WebRequest request_;
  std::unique_ptr<event_timer> timer_;
};

}  // namespace sorvan
