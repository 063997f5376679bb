// These tests are an application: they know the built library, its public headers and the real clock.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "sorvan/sorvan.h"
#include "tests/support/event_recorder.h"
#include "tests/support/silent_environment.h"

namespace sorvan::test {

inline constexpr char kApplicationKey[] = "vendorkey0123456789";

struct Release {
  void operator()(IRtcEngineEx* engine) const { engine->releaseAndWait(); }
  void operator()(auto* object) const { object->release(); }
};

template <class Interface>
using Owned = std::unique_ptr<Interface, Release>;

template <class Interface>
Owned<Interface> query(IRtcEngine& engine, InterfaceId id) {
  void* found = nullptr;
  EXPECT_EQ(engine.queryInterface(id, &found), kOk);
  return Owned<Interface>(static_cast<Interface*>(found));
}

inline Owned<IRtcEngineEx> createEngine() { return query<IRtcEngineEx>(*createSorvanRtcEngine(), kRtcEngineExId); }

inline Owned<IRtcEngineParameter> parametersOf(IRtcEngine& engine) {
  return query<IRtcEngineParameter>(engine, kEngineParameterId);
}

inline RtcEngineInitParamsEx initParams(IRtcEngineEventHandlerEx& handler, const TempFolder& folder) {
  return {.eventHandler = &handler,
          .isExHandler = true,
          .vendorKey = kApplicationKey,
          .configDir = folder.path(),
          .dataDir = folder.path()};
}

// The text of an IString, which is released.
inline std::string take(IString*& text) {
  const Owned<IString> owned(std::exchange(text, nullptr));
  return owned ? std::string(owned->data(), owned->length()) : "(null)";
}

// With an engine that is not initialized yet.
class ApplicationTest : public testing::Test {
 protected:
  void initialize() { ASSERT_EQ(engine->initializeEx(initParams(events, folder)), kOk); }

  [[nodiscard]] bool executed(const char* api, int result = kOk) {
    return events.waitFor(Event::apiCallExecuted, api, result);
  }

  // A getter is answered only when the worker has carried out every command before it.
  int readInt(const char* key) {
    int value = -1;
    EXPECT_EQ(parameters->getInt(key, value), kOk) << key;
    return value;
  }

  bool readBool(const char* key) {
    bool value = false;
    EXPECT_EQ(parameters->getBool(key, value), kOk) << key;
    return value;
  }

  std::string logFile() const { return folder.read("sorvansdk.log"); }

  SilentEnvironment environment;
  TempFolder folder;
  EventRecorder events;
  Owned<IRtcEngineEx> engine = createEngine();
  Owned<IRtcEngineParameter> parameters = parametersOf(*engine);
};

}  // namespace sorvan::test
