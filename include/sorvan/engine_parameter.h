#pragma once

#include <cstdint>

#include "sorvan/istring.h"

namespace sorvan {

/// Typed access to the named parameters: keys that begin with "rtc." are the engine's, those with "che." the media
/// library's. It comes from IRtcEngine::queryInterface(kEngineParameterId), may be used from any thread, and must not
/// be used once the engine is released.
///
/// A setter returns 0 when the value is on its way to the worker thread. The verdict follows as
/// onApiCallExecuted(key, result), except that outside a call a value that nobody takes waits silently for an owner.
///
/// A getter waits for the worker thread, so it sees every earlier setter, and must not be called from the log
/// callback. It returns -kErrFailed for a key that nobody answers, -kErrInvalidArgument for a value of another type
/// and -kErrTimedOut after ten seconds; `value` is then left alone.
///
/// Both return -kErrInvalidArgument for a null argument, and -kErrNotInitialized before the engine is initialized.
class IRtcEngineParameter {
 public:
  /// Ends this object.
  virtual void release() = 0;

  /// The setters, by the JSON type that the key takes.
  virtual int setBool(const char* key, bool value) = 0;
  virtual int setInt(const char* key, int value) = 0;
  virtual int setUInt(const char* key, uint32_t value) = 0;
  virtual int setNumber(const char* key, double value) = 0;
  virtual int setString(const char* key, const char* value) = 0;
  /// `value` is the JSON text of one value of any type; any other text gives -kErrInvalidArgument.
  virtual int setObject(const char* key, const char* value) = 0;

  /// The getters. Any number can be read with any of the three for numbers; the integer ones drop its fraction.
  virtual int getBool(const char* key, bool& value) = 0;
  virtual int getInt(const char* key, int& value) = 0;
  virtual int getUInt(const char* key, uint32_t& value) = 0;
  virtual int getNumber(const char* key, double& value) = 0;
  virtual int getString(const char* key, IString** value) = 0;
  /// These two give the value's JSON text.
  virtual int getObject(const char* key, IString** value) = 0;
  virtual int getArray(const char* key, IString** value) = 0;

  /// As IRtcEngineEx::setParameters().
  virtual int setParameters(const char* parameters) = 0;
  /// As IRtcEngineEx::setProfile(), but an empty text gives -kErrInvalidArgument.
  virtual int setProfile(const char* profile, bool merge) = 0;

  /// Gives `path` with every backslash turned into a slash, as parameters that name a file expect it.
  virtual int convertPath(const char* path, IString** converted) = 0;

 protected:
  ~IRtcEngineParameter() = default;
};

}  // namespace sorvan
