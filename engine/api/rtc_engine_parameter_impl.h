#pragma once

#include "sorvan/engine_parameter.h"
#include "sorvan/json_fwd.h"

namespace sorvan {

class IRtcEngineEx;

// Turns typed values into the JSON texts of the engine's setParameters() and getParameters(). It has no state of its
// own, so the library's own users simply make one on the stack.
class RtcEngineParameterImpl final : public IRtcEngineParameter {
 public:
  explicit RtcEngineParameterImpl(IRtcEngineEx& engine) : engine_(engine) {}

  void release() override { delete this; }

  int setBool(const char* key, bool value) override;
  int setInt(const char* key, int value) override;
  int setUInt(const char* key, uint32_t value) override;
  int setNumber(const char* key, double value) override;
  int setString(const char* key, const char* value) override;
  int setObject(const char* key, const char* value) override;

  int getBool(const char* key, bool& value) override { return getBool(key, nullptr, value); }
  int getInt(const char* key, int& value) override { return getInt(key, nullptr, value); }
  int getUInt(const char* key, uint32_t& value) override { return getUInt(key, nullptr, value); }
  int getNumber(const char* key, double& value) override { return getNumber(key, nullptr, value); }
  int getString(const char* key, IString** value) override { return getString(key, nullptr, value); }
  int getObject(const char* key, IString** value) override { return getObject(key, nullptr, value); }
  int getArray(const char* key, IString** value) override { return getArray(key, nullptr, value); }

  int setParameters(const char* parameters) override;
  int setProfile(const char* profile, bool merge) override;
  int convertPath(const char* path, IString** converted) override;

  // The getters again, with an argument text for the key's owner; it may be null.
  int getBool(const char* key, const char* args, bool& value);
  int getInt(const char* key, const char* args, int& value);
  int getUInt(const char* key, const char* args, uint32_t& value);
  int getNumber(const char* key, const char* args, double& value);
  int getString(const char* key, const char* args, IString** value);
  int getObject(const char* key, const char* args, IString** value);
  int getArray(const char* key, const char* args, IString** value);

 private:
  using TypeTest = bool (JsonWrapper::*)() const;

  int setValue(const char* key, const JsonWrapper& value);
  int getValue(const char* key, const char* args, TypeTest isExpected, JsonWrapper& value);
  int getText(const char* key, const char* args, TypeTest isExpected, IString** text);

  IRtcEngineEx& engine_;
};

}  // namespace sorvan
