#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "report/policy/policy_document.h"
#include "report/web/web_request.h"
#include "report/web/web_service_address.h"

namespace sorvan {

class CallContext;
class EngineContext;
class event_timer;

// Fetches the four policy documents that concern this engine, merges them, keeps the result in the cache file for a
// day, and applies it as parameters while no call is in progress. Runs on the worker thread.
class PolicyService {
 public:
  // Applies the cached policy, if there is one, before it returns.
  PolicyService(CallContext& call, bool noApply);
  ~PolicyService();

  PolicyService(const PolicyService&) = delete;
  PolicyService& operator=(const PolicyService&) = delete;

  // While this is set, policies are still fetched and stored.
  void setNoApply(bool noApply) { noApply_ = noApply; }

 private:
  void start();
  void onTimer();
  void restartTimer(int64_t seconds);

  void fetch();
  void fetchDocument(WebRequest& request, const char* name, PolicyPriority priority, const std::string& path);
  void onDeviceIndexResponse(int result, const std::string& body);
  void onDocumentResponse(PolicyPriority priority, int result, const std::string& body);

  void updatePolicy(PolicyPriority priority, const std::optional<std::string>& document);
  void storePolicy(const std::string& params);
  void applyPolicy(const std::string& params);
  void awaitExpiry();

  CallContext& call_;
  EngineContext& context_;
  const uint8_t scramble_;
  bool noApply_;
  std::string appliedVersion_;
  // Fills up over as many fetches as it takes, each priority keeping its first text.
  PolicyTable received_;

  WebServiceAddress service_;
  WebRequest deviceIndexRequest_;
  WebRequest globalRequest_;
  WebRequest deviceTypeRequest_;
  WebRequest vendorRequest_;
  WebRequest versionRequest_;
  std::unique_ptr<event_timer> timer_;
};

}  // namespace sorvan
