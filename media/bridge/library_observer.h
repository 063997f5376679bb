#pragma once

#include "sorvan/media/chat_engine.h"

namespace sorvan {

class CallContext;
class MediaLane;

// Tells the application of the media library's troubles, from the library's threads.
class LibraryObserver final : public IChatEngineObserver {
 public:
  LibraryObserver(CallContext& context, MediaLane& eventLane) : context_(context), lane_(eventLane) {}

  void onEngineEvent(int code) override;
  void onError(int code) override;
  void onWarning(int code) override;
  void onCountedError(int code) override;
  void onNotice1105(const char* text, int first, int second) override;
  void onNotice1107(const char* text, int first, int second) override;

 private:
  CallContext& context_;
  MediaLane& lane_;
};

}  // namespace sorvan
