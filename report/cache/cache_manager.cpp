#include "report/cache/cache_manager.h"

#include <cerrno>
#include <utility>

#include "commons/log/log.h"
#include "commons/monitor/local_addresses.h"
#include "commons/platform/files.h"
#include "commons/time/clock.h"
#include "commons/time/elapsed.h"
#include "commons/util/path.h"
#include "engine/context/engine_context.h"
#include "report/schema/record_codec.h"

namespace sorvan {
namespace {

constexpr std::string_view kFileName = "sorvansdk.dat";
constexpr size_t kMaxDocumentSize = 4 << 20;
constexpr int64_t kDnsLifetimeSeconds = 86400;
constexpr int64_t kNeverExpires = 0;

// The texts that are IP addresses, each logged as what is being done with it.
std::vector<std::string> literalsOf(const std::vector<std::string>& texts, const char* action, const std::string& key,
                                    const std::string& host) {
  std::vector<std::string> literals;
  for (const std::string& text : texts) {
    if (!ip::is_ip_address(text)) continue;
    log(LogLevel::debug, "[cm] %s key '%s' dns '%s' ip '%s'", action, key.c_str(), host.c_str(), text.c_str());
    literals.push_back(text);
  }
  return literals;
}

}  // namespace

CacheManager::~CacheManager() { save(); }

bool CacheManager::open() {
  path_ = joinPath(context_.dataDirectory(), kFileName);
  const bool loaded = loadFromStorage();
  if (!loaded) document_ = {};
  return loaded;
}

bool CacheManager::loadFromStorage() {
  const uint64_t start = tick_ms();
  const auto bytes = read_file_start(path_, kMaxDocumentSize);
  const int error = bytes ? 0 : errno;
  if (!bytes || !decodeRecord(*bytes, document_)) {
    log(LogLevel::error, "CacheManager: load cache from storage error, err=%d elapsed %d", error, ms_since(start));
    return false;
  }
  log(LogLevel::info, "CacheManager: load cache from storage elapsed %d", ms_since(start));
  return true;
}

bool CacheManager::saveToStorage() const {
  const uint64_t start = tick_ms();
  const std::string bytes = encodeRecord(document_);
  const bool saved = !path_.empty() && !bytes.empty() && replace_file(path_, bytes);
  log(LogLevel::info, "CacheManager: save cache to storage elapsed %d", ms_since(start));
  return saved;
}

std::unique_ptr<dns_request_handle> CacheManager::resolve(const void* owner, const std::string& host,
                                                          dns_callback done) {
  const std::string key = getNetworkKey();
  if (key.empty()) return nullptr;

  if (const auto known = lookupDns(key, host); !known.empty()) {
    done(0, known);
    return nullptr;
  }
  // The answer belongs to the network on which it was asked for, whichever we are on by then.
  auto remember = [this, key, host, done = std::move(done)](int error, const std::vector<std::string>& addresses) {
    done(error, addresses);
    onDnsResolved(key, host, addresses);
  };
  return context_.resolveHost(owner, host, std::move(remember), /*useCache=*/false);
}

std::string CacheManager::getNetworkKey() const {
  const network_info_t& current = context_.networkInfo();
  switch (current.type) {
    case kNetworkWifi: return current.bssid;
    case kNetwork2G:
    case kNetwork3G:
    case kNetwork4G: return network::get_local_address();
    default: return {};
  }
}

std::vector<std::string> CacheManager::lookupDns(const std::string& key, const std::string& host) const {
  const auto hosts = document_.dnsList2.find(key);
  if (hosts == document_.dnsList2.end()) return {};
  const auto found = hosts->second.find(host);
  if (found == hosts->second.end()) return {};

  const rtc::cache::DnsItem2& entry = found->second;
  if (entry.expired != kNeverExpires && entry.expired < currentSecond()) return {};
  return literalsOf(entry.ipList, "load", key, host);
}

void CacheManager::onDnsResolved(const std::string& key, const std::string& host,
                                 const std::vector<std::string>& addresses) {
  if (addresses.empty()) {
    if (const auto hosts = document_.dnsList2.find(key); hosts != document_.dnsList2.end()) hosts->second.erase(host);
    return;
  }
  document_.__isset.dnsList2 = true;
  rtc::cache::DnsItem2& entry = document_.dnsList2[key][host];
  entry.__set_ipList(literalsOf(addresses, "save", key, host));
  entry.__set_expired(currentSecond() + kDnsLifetimeSeconds);
}

}  // namespace sorvan
