#include "report/policy/policy_service.h"

#include <algorithm>

#include <event2/http.h>

#include "commons/log/log.h"
#include "commons/monitor/network_type.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "engine/context/version.h"
#include "report/cache/cache_manager.h"

namespace sorvan {
namespace {

constexpr char kLogTag[] = "[ps]";
constexpr char kRoot[] = "/profile/policy/";
constexpr char kEmptyDocument[] = "{}";
constexpr uint64_t kVendorSeed = 7;
constexpr size_t kDocumentsPerPolicy = 4;
constexpr int64_t kLifetimeSeconds = 86400;
constexpr int64_t kRetrySeconds = 300;

// Without a policy in the cache, this is one that expired long ago.
const rtc::cache::Policy& cachedPolicy(EngineContext& context) { return context.cacheManager().document().policy; }

// A policy holds through the whole second of its expiry. One that cannot be read is as good as none.
bool needsFetching(const rtc::cache::Policy& policy, uint8_t scramble) {
  return policy.expired < currentSecond() || !decodeParams(policy.params, scramble);
}

void logResponse(const char* name, int result) {
  if (result == kOk) {
    log(LogLevel::info, "[ps] received ok, %s", name);
  } else {
    log(LogLevel::info, "[ps] error received, %s, err %d", name, result);
  }
}

}  // namespace

PolicyService::PolicyService(CallContext& call, bool noApply)
    : call_(call),
      context_(call.context()),
      scramble_(context_.settings().policyScramble),
      noApply_(noApply),
      service_(context_, context_.settings().policy),
      deviceIndexRequest_(context_.eventEngine(), kLogTag),
      globalRequest_(context_.eventEngine(), kLogTag),
      deviceTypeRequest_(context_.eventEngine(), kLogTag),
      vendorRequest_(context_.eventEngine(), kLogTag),
      versionRequest_(context_.eventEngine(), kLogTag) {
  start();
}

PolicyService::~PolicyService() = default;

// An expired policy is better than none while the new one is on its way.
void PolicyService::start() {
  const rtc::cache::Policy& cached = cachedPolicy(context_);
  if (cached.__isset.params && !noApply_) applyPolicy(cached.params);
  if (needsFetching(cached, scramble_)) fetch();
}

void PolicyService::onTimer() {
  if (!network::is_lan_or_wifi(call_.getNetworkType())) return;
  if (const rtc::cache::Policy& cached = cachedPolicy(context_); needsFetching(cached, scramble_)) {
    fetch();
  } else {
    applyPolicy(cached.params);
  }
}

void PolicyService::restartTimer(int64_t seconds) {
  timer_ = context_.eventEngine().create_timer([this] { onTimer(); }, seconds * kMsPerSecond);
}

void PolicyService::fetch() {
  log(LogLevel::info, "[ps] starting");
  restartTimer(kRetrySeconds);
  deviceIndexRequest_.send(service_.url(kRoot) + "deviceType/index.tpf", service_.hostName(),
                           std::bind_front(&PolicyService::onDeviceIndexResponse, this));
  fetchDocument(globalRequest_, "globalPolicyRequest", PolicyPriority::global, "global/default.tpf");
  fetchDocument(vendorRequest_, "vendorPolicyRequest", PolicyPriority::vendor,
                "vendor/" + vendorNumber(context_.vendorKey(), kVendorSeed) + ".tpf");
  fetchDocument(versionRequest_, "versionPolicyRequest", PolicyPriority::version,
                std::string("version/") + getSdkVersion() + ".tpf");
}

void PolicyService::fetchDocument(WebRequest& request, const char* name, PolicyPriority priority,
                                  const std::string& path) {
  const std::string hostHeader = priority == PolicyPriority::deviceType ? "" : service_.hostName();
  request.send(service_.url(kRoot + path), hostHeader, [this, name, priority](int result, const std::string& body) {
    logResponse(name, result);
    onDocumentResponse(priority, result, body);
  });
}

void PolicyService::onDeviceIndexResponse(int result, const std::string& body) {
  logResponse("deviceIndexRequest", result);
  const auto index = result == HTTP_NOTFOUND ? kEmptyDocument : parsePolicyDocument(body, scramble_);
  if (!index) return;

  if (const std::string name = findDeviceDocument(*index, context_.deviceDescription()); name.empty()) {
    updatePolicy(PolicyPriority::deviceType, kEmptyDocument);
  } else {
    fetchDocument(deviceTypeRequest_, "deviceTyepPolicyRequest", PolicyPriority::deviceType, "deviceType/" + name);
  }
}

// A document that does not exist sets nothing, whereas one that could not be read holds the whole policy back.
void PolicyService::onDocumentResponse(PolicyPriority priority, int result, const std::string& body) {
  updatePolicy(priority, result == HTTP_NOTFOUND ? kEmptyDocument : parsePolicyDocument(body, scramble_));
}

void PolicyService::updatePolicy(PolicyPriority priority, const std::optional<std::string>& document) {
  log(LogLevel::info, "[ps] udpate priority: %d", static_cast<int>(priority));
  if (document) received_.emplace(priority, *document);
  if (received_.size() < kDocumentsPerPolicy) return;

  const std::string params = encodeParams(mergePolicies(received_), scramble_);
  storePolicy(params);
  received_.clear();
  applyPolicy(params);
}

void PolicyService::storePolicy(const std::string& params) {
  rtc::cache::Policy policy;
  policy.__set_expired(currentSecond() + kLifetimeSeconds);
  policy.__set_params(params);
  context_.cacheManager().document().__set_policy(policy);
  context_.cacheManager().save();
}

// During a call the timer stays as it is, and so brings the policy here again.
void PolicyService::applyPolicy(const std::string& params) {
  log(LogLevel::info, "[ps] start to apply");
  if (call_.isInCall() || noApply_) return;
  const auto policy = decodeParams(params, scramble_);
  if (!policy) return;

  if (const std::string version = policyVersionOf(*policy); version != appliedVersion_) {
    context_.getParameterRegistry().setParameters(*policy, ParameterSource::policy);
    appliedVersion_ = version;
    log(LogLevel::info, "[ps] applied");
  }
  awaitExpiry();
}

// Aims at the second after the expiry: a timer that found the policy still valid would come again a whole period later.
void PolicyService::awaitExpiry() {
  const int64_t now = currentSecond();
  const int64_t expiry = cachedPolicy(context_).expired;
  if (expiry < now) return;
  // The cache file may name any expiry at all, and the interval must not overflow.
  const int64_t remaining = std::min(expiry - now, kLifetimeSeconds);
  restartTimer(std::max(remaining + 1, kRetrySeconds));
}

}  // namespace sorvan
