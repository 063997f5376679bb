#include "report/recording/recording_service.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

#include <event2/http.h>

#include "commons/lifetime/c_handle.h"
#include "commons/log/log.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "engine/context/parameters/parameter_keys.h"

namespace sorvan {
namespace {

constexpr char kRoot[] = "/sorvan/recording/";
constexpr uint64_t kVendorSeed = 17;

// Nothing when memory runs out.
std::optional<std::string> percentEncoded(const std::string& text) {
  const c_handle<char, std::free> encoded(
      evhttp_uriencode(text.data(), static_cast<ev_ssize_t>(text.size()), /*space_to_plus=*/0));
  return encoded ? std::optional<std::string>(encoded.get()) : std::nullopt;
}

// Dots need no encoding, except where a server would take them for this folder or the one above.
std::optional<std::string> pathSegment(const std::string& text) {
  if (text == ".") return "%2E";
  if (text == "..") return "%2E%2E";
  return percentEncoded(text);
}

bool isWellFormed(const std::string& url) {
  return c_handle<evhttp_uri, evhttp_uri_free>(evhttp_uri_parse(url.c_str())) != nullptr;
}

// 0 for a text that does not begin with a number.
int decimalValue(const std::string& text) {
  constexpr int kDecimal = 10;
  return static_cast<int>(std::clamp<long>(std::strtol(text.c_str(), nullptr, kDecimal), INT_MIN, INT_MAX));
}

}  // namespace

// What the application, the server and the log call an operation.
struct RecordingService::Wording {
  const char* api;
  const char* path;
  const char* asked;
  const char* sending;
  const char* url;
  const char* answered;
  const char* timedOut;
};

const RecordingService::Wording RecordingService::kStart{.api = keys::kStartRecordingService,
                                                         .path = "start",
                                                         .asked = "start",
                                                         .sending = "starting",
                                                         .url = "startRecordingUrl",
                                                         .answered = "starting code",
                                                         .timedOut = "start request timeout"};

const RecordingService::Wording RecordingService::kStop{.api = keys::kStopRecordingService,
                                                        .path = "stop",
                                                        .asked = "stopping",
                                                        .sending = "request stop",
                                                        .url = "stopStatusUrl",
                                                        .answered = "stopping code",
                                                        .timedOut = "stop request timeout"};

const RecordingService::Wording RecordingService::kStatus{.api = keys::kQueryRecordingServiceStatus,
                                                          .path = "status",
                                                          .asked = "status querying",
                                                          .sending = "request query",
                                                          .url = "queryRecordingUrl",
                                                          .answered = "query status code",
                                                          .timedOut = "query request timeout"};

RecordingService::Operation::Operation(RecordingService& service, const Wording& words)
    : wording(words),
      request(
          service.call_.context().eventEngine(),
          [this, &service](int result, const std::string& body) { service.onResponse(*this, result, body); },
          [this, &service] { service.onTimeout(*this); }) {}

RecordingService::RecordingService(CallContext& call)
    : call_(call),
      service_(call.context(), call.context().settings().recording),
      serverAddressRequest_(call.context().eventEngine(),
                            std::bind_front(&RecordingService::onServerAddressResponse, this),
                            [this] { onInitTimeout(); }),
      start_(*this, kStart),
      stop_(*this, kStop),
      status_(*this, kStatus) {}

int RecordingService::start(const std::string& key) { return beginWithKey(start_, key); }

int RecordingService::stop(const std::string& key) { return beginWithKey(stop_, key); }

int RecordingService::queryStatus() {
  log(LogLevel::info, "[rec-s] %s", status_.wording.asked);
  return begin(status_, pendingQuery_);
}

int RecordingService::beginWithKey(Operation& operation, const std::string& key) {
  log(LogLevel::info, "[rec-s] %s", operation.wording.asked);
  if (key.empty()) {
    log(LogLevel::error, "[rec-s]: invalid parameter, empty key");
    return -kErrInvalidArgument;
  }
  key_ = key;
  return begin(operation, pendingOperation_);
}

int RecordingService::begin(Operation& operation, Operation*& pending) {
  if (call_.uid() == 0) return -kErrNotReady;
  if (server_.empty()) {
    init();
    pending = &operation;
  } else {
    send(operation);
  }
  return -kErrPending;
}

void RecordingService::init() {
  log(LogLevel::info, "[rec-s] init");
  if (serverAddressRequest_.isOutstanding()) {
    log(LogLevel::info, "[rec-s] init request is not null");
    return;
  }
  const auto channel = percentEncoded(call_.channelName());
  if (!channel) {
    log(LogLevel::error, "[rec-s] failed to encord channelName: [%s]", call_.channelName().c_str());
    return;
  }
  const std::string vendor = vendorNumber(call_.context().vendorKey(), kVendorSeed);
  const std::string url = service_.url(kRoot) + "getRecordingServer?key=" + vendor + "&channelname=" + *channel;
  log(LogLevel::debug, "[rec-s] recordingAddressUrl: %s", url.c_str());
  serverAddressRequest_.send(url, service_.hostName());
}

void RecordingService::onServerAddressResponse(int result, const std::string& body) {
  log(LogLevel::info, "[rec-s] get address code: %d", result);
  if (result != kOk) return failPending(kErrFailed);
  if (body.empty()) {
    log(LogLevel::info, "[rec-s] empty response for the service");
    return failPending(kErrNotInitialized);
  }
  log(LogLevel::info, "[rec-s] result: %s", body.c_str());
  server_ = body;
  if (Operation* operation = std::exchange(pendingOperation_, nullptr)) send(*operation);
  if (Operation* query = std::exchange(pendingQuery_, nullptr)) send(*query);
}

void RecordingService::onInitTimeout() {
  log(LogLevel::info, "[rec-s] init request timeout");
  failPending(kErrTimedOut);
}

void RecordingService::failPending(int code) {
  if (const Operation* operation = std::exchange(pendingOperation_, nullptr)) notifyResult(*operation, code);
  if (const Operation* query = std::exchange(pendingQuery_, nullptr)) notifyResult(*query, code);
}

void RecordingService::send(Operation& operation) {
  log(LogLevel::info, "[rec-s] %s", operation.wording.sending);
  // The call may have ended while the server's address was on its way.
  if (call_.uid() == 0) {
    log(LogLevel::error, "[rec-s] not initialized yet.");
    return;
  }
  if (operation.request.isOutstanding()) {
    log(LogLevel::error, "[rec-s] repeated request.");
    return;
  }
  const auto channel = pathSegment(call_.channelName());
  const auto key = pathSegment(key_);
  if (!channel || !key) return notifyResult(operation, kErrFailed);

  std::string url =
      "http://" + server_ + kRoot + operation.wording.path + '/' + *channel + '/' + std::to_string(call_.uid());
  std::string masked = url;
  if (&operation != &status_) {
    url += '/' + *key;
    masked += "/***";
  }
  // The HTTP client logs a URL that it cannot parse, so one that is bound to fail goes without the key.
  operation.request.send(isWellFormed(url) ? url : masked);
  log(LogLevel::debug, "[rec-s] %s: %s", operation.wording.url, masked.c_str());
}

void RecordingService::onResponse(const Operation& operation, int result, const std::string& body) {
  log(LogLevel::info, "[rec-s] %s: %d", operation.wording.answered, result);
  if (result != kOk) return notifyResult(operation, kErrFailed);
  if (&operation != &status_) return notifyResult(operation, kOk);
  log(LogLevel::info, "[rec-s] status: %s", body.c_str());
  call_.notification().onRecordingServiceStatus(decimalValue(body));
}

void RecordingService::onTimeout(const Operation& operation) {
  log(LogLevel::info, "[rec-s] %s", operation.wording.timedOut);
  notifyResult(operation, kErrTimedOut);
}

void RecordingService::notifyResult(const Operation& operation, int code) {
  call_.notification().onApiCallExecuted(operation.wording.api, code);
}

}  // namespace sorvan
