#pragma once

#include <string>

#include "report/recording/timed_request.h"
#include "report/web/web_service_address.h"

namespace sorvan {

class CallContext;

// Starts, stops and queries the cloud recording of the current channel. The first operation asks the recording service
// which server to talk to, and that answer holds for good. Runs on the worker thread.
class RecordingService {
 public:
  explicit RecordingService(CallContext& call);

  // -kErrPending, and the outcome follows as the API-call result of the operation's key; a query that succeeds raises
  // the recording-status event instead. -kErrNotReady while the call has no uid.
  int start(const std::string& key);
  int stop(const std::string& key);
  int queryStatus();

 private:
  struct Wording;

  struct Operation {
    Operation(RecordingService& service, const Wording& words);

    const Wording& wording;
    TimedRequest request;
  };

  static const Wording kStart;
  static const Wording kStop;
  static const Wording kStatus;

  int beginWithKey(Operation& operation, const std::string& key);
  int begin(Operation& operation, Operation*& pending);

  void init();
  void onServerAddressResponse(int result, const std::string& body);
  void onInitTimeout();
  void failPending(int code);

  void send(Operation& operation);
  void onResponse(const Operation& operation, int result, const std::string& body);
  void onTimeout(const Operation& operation);
  void notifyResult(const Operation& operation, int code);

  CallContext& call_;
  WebServiceAddress service_;
  std::string key_;
  std::string server_;  // the host part of a URL; empty until it is known

  TimedRequest serverAddressRequest_;
  Operation start_;
  Operation stop_;
  Operation status_;

  // What waits for the server's address. Of several starts and stops, the last one counts.
  Operation* pendingOperation_ = nullptr;
  Operation* pendingQuery_ = nullptr;
};

}  // namespace sorvan
