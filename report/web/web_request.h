#pragma once

#include <functional>
#include <memory>
#include <string>

namespace sorvan {

class event_engine;
class http_client;

// The place of one GET to a web service, empty while none is outstanding.
class WebRequest {
 public:
  // `result` is http_client's, and `body` is empty unless that is 0. The place is empty again by now.
  using Completion = std::function<void(int result, const std::string& body)>;

  WebRequest(event_engine& loop, const char* logTag);
  ~WebRequest();

  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Takes the place of an outstanding request. One that cannot even start is logged and dropped. An empty
  // `hostHeader` stands for the URL's host.
  void send(const std::string& url, const std::string& hostHeader, Completion done);
  // A dropped request never completes.
  void drop();

  bool isOutstanding() const { return client_ != nullptr; }

 private:
  event_engine& loop_;
  const char* logTag_;
  std::unique_ptr<http_client> client_;
};

}  // namespace sorvan
