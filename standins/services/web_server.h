#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "commons/event/event_engine.h"

struct evhttp;
struct evhttp_request;

namespace sorvan::standin {

inline constexpr uint16_t kUnprivilegedHttpPort = 8080;

// What the stand-in web services share: HTTP, a history, and ways to misbehave. A server belongs to its loop's thread.
class WebServer {
 public:
  struct Request {
    std::string target;  // the path and the query, as they were sent
    std::string hostHeader;
  };

  virtual ~WebServer();

  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  const std::string& host() const { return host_; }
  // "host:port"
  std::string authority() const;

  // Keeps the connections open and never answers them. What arrives still enters the history.
  void goSilent() { silent_ = true; }
  // Lets go of the requests that it met with silence.
  void failUnanswered();
  // Answers with that HTTP status where the target contains `part`.
  void refuse(int status, const std::string& part = "") { overrides_[part] = {.status = status}; }
  // Likewise, with status 200 and a body of the test's choice.
  void answerWith(const std::string& body, const std::string& part = "") { overrides_[part] = {.body = body}; }
  // Ends all three.
  void recover();

  // Oldest first.
  const std::vector<Request>& requests() const { return history_; }
  std::vector<std::string> targets() const;

  void clearHistory() { history_.clear(); }
  void keepHistory(bool keep) { keepsHistory_ = keep; }

 protected:
  // Listens on kUnprivilegedHttpPort, or throws a std::system_error.
  WebServer(event_engine& loop, std::string host);

  // The body; nothing for "not found".
  virtual std::optional<std::string> serve(const std::string& target) = 0;

 private:
  static constexpr int kStatusOk = 200;

  struct Answer {
    int status = kStatusOk;
    std::string body;
  };

  void handle(evhttp_request* request);
  Answer answerTo(const std::string& target);

  std::string host_;
  evhttp* http_ = nullptr;
  bool silent_ = false;
  bool keepsHistory_ = true;
  std::map<std::string, Answer> overrides_;
  std::vector<Request> history_;
  std::vector<evhttp_request*> unanswered_;
};

}  // namespace sorvan::standin
