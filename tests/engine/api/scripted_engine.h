#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "commons/util/c_string.h"
#include "engine/api/rtc_engine.h"
#include "engine/api/rtc_engine_parameter_impl.h"
#include "engine/context/engine_context.h"
#include "tests/support/silent_environment.h"

namespace sorvan::test {

using Texts = std::vector<std::string>;

// A running engine, some of whose parameters the test serves itself.
class ScriptedEngineTest : public testing::Test, private IRtcParameter {
 protected:
  ScriptedEngineTest() {
    EXPECT_EQ(engine.initializeEx({.configDir = folder_.path(), .dataDir = folder_.path()}), kOk);
  }

  // Reading `key` gives this JSON text from now on, or fails if it is empty.
  void serve(const std::string& key, const std::string& value = "") {
    awaitWorker();
    values_[key] = value;
    engine.getEngineContext()->getParameterRegistry().registerName(key, this);
  }

  // What was done with the served keys since the last time: "key=value" for a set, "key?arguments" for a get.
  Texts requests() {
    awaitWorker();
    return std::exchange(requests_, {});
  }

 private:
  void awaitWorker() {
    JsonWrapper ignored;
    EXPECT_EQ(engine.getProfile(ignored), kOk);
  }

  int set(const std::string& key, const JsonWrapper& value) override {
    requests_.push_back(key + '=' + value.toString());
    return kOk;
  }

  int get(const std::string& key, const char* args, JsonWrapper& out) override {
    requests_.push_back(key + '?' + or_empty(args));
    return parse(out, values_[key]) ? kOk : -kErrFailed;
  }

  SilentEnvironment environment_;
  TempFolder folder_;
  std::map<std::string, std::string> values_;
  Texts requests_;

 protected:
  // Last, so that its worker has ended before the rest goes.
  RtcEngine engine;
  RtcEngineParameterImpl parameters{engine};
};

}  // namespace sorvan::test
