#pragma once

#include <memory>
#include <string>
#include <vector>

#include "commons/net/dns_resolver.h"
#include "commons/time/clock.h"
#include "report/schema/cache_document_types.h"

namespace sorvan {

class EngineContext;

// The wall clock, as the expiries in the cache count it.
inline int64_t currentSecond() { return static_cast<int64_t>(now_seconds()); }

// What the engine remembers between runs, in one small file in its data folder: the answers of name lookups, how the
// last call ended, and the policy.
class CacheManager {
 public:
  explicit CacheManager(EngineContext& context) : context_(context) {}
  // Saves.
  ~CacheManager();

  CacheManager(const CacheManager&) = delete;
  CacheManager& operator=(const CacheManager&) = delete;

  // False when there is no file or it is damaged; the document then starts empty.
  bool open();
  // When this fails, the file is as it was.
  bool save() { return saveToStorage(); }

  // Its users change it in place, and then save.
  rtc::cache::CacheDocument& document() { return document_; }

  // Answers from the cache before it returns, or starts a lookup and remembers the answer for a day. On a network
  // that cannot be told from others it does neither, and `done` is never called.
  [[nodiscard]] std::unique_ptr<dns_request_handle> resolve(const void* owner, const std::string& host,
                                                            dns_callback done);

 private:
  bool loadFromStorage();
  bool saveToStorage() const;

  std::string getNetworkKey() const;
  std::vector<std::string> lookupDns(const std::string& key, const std::string& host) const;
  void onDnsResolved(const std::string& key, const std::string& host, const std::vector<std::string>& addresses);

  EngineContext& context_;
  rtc::cache::CacheDocument document_;
  std::string path_;  // empty until opened
};

}  // namespace sorvan
