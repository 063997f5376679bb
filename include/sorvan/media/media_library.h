/// @file
/// The contract between SORVANRTC and its media library, which captures, encodes, decodes, plays and renders, and
/// keeps the log file. A media library includes this header and defines the functions at its end.
///
/// **Loading.** The library is `libSorvanRTCEngine.so`. It is sought beside `libSORVANRTC.so`, then by its bare name,
/// and is never unloaded. Only createChatEngine() is required; any other function may be left out.
///
/// **Slots.** An operation's slot is its place in declaration order. The `reserved` operations hold the slots that are
/// not in use: they are never called and need no override.
///
/// **Results** are 0 for success unless stated. A failure is any other value, best a negated ErrorCode, and may reach
/// the application unchanged. No exception may cross this interface in either direction.
///
/// **Memory.** A pointer or reference that is passed to an operation or a callback is valid during that call only,
/// except for the callback objects themselves.
///
/// **Threads.** A process may hold several IChatEngine objects. Each is driven by one thread, its *worker*; the few
/// operations that other threads call say so. The library may make any callback on any thread, several at once, and
/// from inside an operation. Two exceptions: IAudioTransport::sendAudio() is called by one thread at a time, and so is
/// IVideoListener::sendVideo(). No callback waits for the worker, so an operation may wait for the library's threads.
///
/// **Ending.** After IChatEngine::stopCall() returns, no packet or statistics callback is running or begins until the
/// next startCall(). After IChatEngine::terminate() returns, no callback at all is running or begins.
#pragma once

#include <cstdint>

#include "sorvan/error_code.h"
#include "sorvan/media/audio_engine.h"
#include "sorvan/media/chat_engine.h"
#include "sorvan/media/media_keys.h"
#include "sorvan/media/trace_service.h"
#include "sorvan/media/video_engine.h"

#define SORVAN_MEDIA_EXPORT extern "C" __attribute__((visibility("default")))

/// Makes an engine, on the thread that will be its worker; null on failure. `profile` is the engine profile as JSON
/// text, empty when there is none. `context` is null.
SORVAN_MEDIA_EXPORT sorvan::IChatEngine* createChatEngine(const char* profile, void* context);

/// Makes a trace service; null on failure. Any thread. One is in use at a time, though the next may be made while the
/// last is still being stopped.
SORVAN_MEDIA_EXPORT sorvan::ITraceService* createTraceService();

/// The engine profile that suits a device, as JSON text that stays valid for good, or null. Any thread.
SORVAN_MEDIA_EXPORT const char* findChatEngineProfile(const char* deviceId);

/// The library's version, as text that stays valid for good; stores its build number. Any thread.
SORVAN_MEDIA_EXPORT const char* getChatEngineVersionEx(int* build);

/// Announces, on the application's thread, a view that is about to be bound to `uid`, so that the library can do what
/// must be done on the thread that owns the window. `priv` is the application's own value.
SORVAN_MEDIA_EXPORT void userManagerPendingView(void* priv, void* view, uint32_t uid);

/// Binds `view` to the video of `uid` (0: the local video); a null view unbinds. On a worker. `flags` is 0.
SORVAN_MEDIA_EXPORT void userManagerBindUserView(uint32_t uid, void* view, int renderMode, uint32_t flags);

/// Unbinds every view. Any thread. Not called at present.
SORVAN_MEDIA_EXPORT void userManagerClearUserViews();

/// Passes on the application's factory of renderers, whose type is a matter between it and the library. Any thread.
SORVAN_MEDIA_EXPORT void setVideoRenderFactory(void* factory);
