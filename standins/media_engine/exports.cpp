#include <cstdint>
#include <string>

#include "sorvan/media/media_library.h"
#include "standins/media_engine/library.h"
#include "standins/media_engine/trace_service.h"

namespace {

using sorvan::standin::Library;

constexpr char kVersion[] = "stand-in";
constexpr int kBuild = 1;

std::string text(const void* pointer) { return std::to_string(reinterpret_cast<uintptr_t>(pointer)); }

void note(const char* function, const std::string& arguments) {
  Library::instance().journal().note(function, arguments);
}

}  // namespace

sorvan::IChatEngine* createChatEngine(const char* profile, void*) { return Library::instance().createEngine(profile); }

sorvan::ITraceService* createTraceService() {
  return Library::instance().failureOf(__func__) == sorvan::kOk ? new sorvan::standin::TraceService : nullptr;
}

const char* findChatEngineProfile(const char*) { return Library::instance().deviceProfile(); }

const char* getChatEngineVersionEx(int* build) {
  if (build) *build = kBuild;
  return kVersion;
}

void userManagerPendingView(void* priv, void* view, uint32_t uid) {
  note(__func__, text(priv) + ", " + text(view) + ", " + std::to_string(uid));
}

void userManagerBindUserView(uint32_t uid, void* view, int renderMode, uint32_t) {
  note(__func__, std::to_string(uid) + ", " + text(view) + ", " + std::to_string(renderMode));
}

void userManagerClearUserViews() { note(__func__, ""); }

void setVideoRenderFactory(void* factory) { note(__func__, text(factory)); }

sorvan::standin::LibraryControl* getStandinControl() { return &Library::instance(); }

void setStandinVideoTap(sorvan::standin::VideoTap tap) { Library::instance().setVideoTap(tap); }
