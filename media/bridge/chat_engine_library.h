#pragma once

#include <cstdint>
#include <string>

namespace sorvan {

class IChatEngine;
class ITraceCallback;

// The process's media library, for any thread. Until it is loaded, and where it lacks an export, an operation does
// nothing and gives null, "" or -kErrFailed.
class ChatEngineLibrary {
 public:
  ChatEngineLibrary() = delete;

  // Tries again each time until it has succeeded; then the library stays for good.
  static bool load();

  static IChatEngine* createChatEngine(const char* profile, void* context);
  static const char* findChatEngineProfile(const char* deviceId);
  static const char* getChatEngineVersionEx(int& build);
  static void userManagerPendingView(void* priv, void* view, uint32_t uid);
  static void userManagerBindUserView(uint32_t uid, void* view, int renderMode, uint32_t flags);
  static void userManagerClearUserViews();
  static int setVideoRenderFactory(void* factory);

  // Loads the library and makes its trace service the log's sink, unless the log has one. From then on it is driven,
  // and stopped, through commons/log/log_service.h.
  static bool startTrace(const std::string& path, uint32_t maxSize);
  // False when no trace service runs. `callback` is never destroyed.
  static bool setTraceCallback(ITraceCallback& callback);
};

}  // namespace sorvan
