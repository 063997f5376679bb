/*
 * Keeps the id of the running session in the cache file. Begin reports what the previous session
 * left there, then writes its own id. End clears that id, and keeps it as the failed one if the
 * call never joined.
 */
#include "media/call/session_record.h"

#include "commons/log/log.h"
#include "engine/context/call_context.h"
#include "engine/context/engine_context.h"
#include "report/cache/cache_manager.h"

namespace sorvan {

void recordSessionBegin(CallContext& call) {
  CacheManager& cache = call.context().cacheManager();
  rtc::cache::CacheDocument& document = cache.document();
  if (!document.lastSid.empty()) {
    log(LogLevel::error, "[cm] session '%s' was not terminated properly", document.lastSid.c_str());
  }
  if (!document.failedSid.empty()) {
    log(LogLevel::warning, "[cm] session '%s' was not joined successfully", document.failedSid.c_str());
  }
  // Copied before lastSid is overwritten below.
  call.lastCall().unterminatedSessionId = document.lastSid;
  call.lastCall().failedSessionId = document.failedSid;

  document.__set_lastSid(call.sessionId());
  document.failedSid.clear();
  document.__isset.failedSid = false;
  // Saved at once, so that a crash leaves the id for the next begin to find.
  cache.save();
}

void recordSessionEnd(CallContext& call, bool joined) {
  CacheManager& cache = call.context().cacheManager();
  rtc::cache::CacheDocument& document = cache.document();
  document.lastSid.clear();
  document.__isset.lastSid = false;
  if (!joined) document.__set_failedSid(call.sessionId());
  cache.save();
}

}  // namespace sorvan
