#include "media/bridge/library_observer.h"

#include <algorithm>

#include "commons/util/c_string.h"
#include "engine/context/call_context.h"
#include "engine/context/events/rtc_engine_notification.h"
#include "media/bridge/media_lane.h"
#include "report/reporter/call_reporter.h"
#include "sorvan/error_code.h"

namespace sorvan {
namespace {

constexpr int kWarningCodes[] = {kWarnRuntimePlayout, kWarnRuntimeRecording, kWarnRecordedSilence,
                                 kWarnPlayoutMalfunction, kWarnRecordingMalfunction};

}  // namespace

void LibraryObserver::onEngineEvent(int code) { context_.notification().ignoreMediaEngineEvent(code); }

void LibraryObserver::onError(int code) {
  if (std::ranges::count(kWarningCodes, code) != 0) return onWarning(code);
  lane_.toWorker([this, code] { context_.notification().onError(code); });
}

void LibraryObserver::onWarning(int code) {
  lane_.toWorker([this, code] { context_.notification().onWarning(code); });
}

void LibraryObserver::onCountedError(int code) {
  lane_.toWorker([this, code] {
    if (CallReporter* reporter = context_.reporter()) reporter->countError(code);
  });
}

void LibraryObserver::onNotice1105(const char* text, int first, int second) {
  if (!is_null_or_empty(text)) context_.notification().onMediaEngineNotice1105(text, first, second);
}

void LibraryObserver::onNotice1107(const char* text, int first, int second) {
  if (!is_null_or_empty(text)) context_.notification().onMediaEngineNotice1107(text, first, second);
}

}  // namespace sorvan
