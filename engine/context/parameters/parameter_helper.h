// The objects that stand behind single keys. Each is registered for as long as it lives.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/context/parameters/json_conversion.h"
#include "engine/context/parameters/parameter_registry.h"
#include "sorvan/error_code.h"

namespace sorvan {

// Keeps a sink attached. Hold it as a member of the object that the sink calls; it may outlive the parameter.
using SinkHandle = std::shared_ptr<const void>;

// Lets one owner at a time hear of every value that is set, changed or not.
template <class T>
class ParameterSink {
 public:
  using Sink = std::function<void(const T&)>;

  // Replaces an earlier sink, whose handle then means nothing.
  [[nodiscard]] SinkHandle setSink(Sink sink) {
    auto attached = std::make_shared<const Sink>(std::move(sink));
    sink_ = attached;
    return attached;
  }

 protected:
  void callSink(const T& value) const {
    if (const auto sink = sink_.lock(); sink && *sink) (*sink)(value);
  }

 private:
  std::weak_ptr<const Sink> sink_;
};

// A handler's last member, since registering may hand it a pending value at once.
class NameRegistration {
 public:
  NameRegistration(ParameterRegistry& registry, const char* key, IRtcParameter& handler)
      : registry_(registry), key_(key), registered_(registry.registerName(key, &handler)) {}
  ~NameRegistration() {
    if (registered_) registry_.unregisterName(key_);
  }

  NameRegistration(const NameRegistration&) = delete;
  NameRegistration& operator=(const NameRegistration&) = delete;

 private:
  ParameterRegistry& registry_;
  const char* key_;
  bool registered_;
};

// A stored value.
template <class T>
class ParameterHelper : public IRtcParameter {
 public:
  ParameterHelper(ParameterRegistry& registry, const char* key, T initial = {})
      : value_(std::move(initial)), registration_(registry, key, *this) {}
  virtual ~ParameterHelper() = default;

  const T& value() const { return value_; }
  // No sink hears of this.
  void setValue(T value) { value_ = std::move(value); }

  int set(const std::string& /*key*/, const JsonWrapper& json) override {
    return fromJson(json, value_) ? kOk : -kErrInvalidArgument;
  }

  int get(const std::string& /*key*/, const char* /*args*/, JsonWrapper& out) override {
    out = toJson(value_);
    return kOk;
  }

 private:
  T value_;
  NameRegistration registration_;
};

// Every set appends; nothing empties it.
using ListParameterHelper = ParameterHelper<std::vector<std::string>>;

template <class T>
class ParameterHelperWithSink final : public ParameterHelper<T>, public ParameterSink<T> {
 public:
  using ParameterHelper<T>::ParameterHelper;

  int set(const std::string& key, const JsonWrapper& json) override {
    const int result = ParameterHelper<T>::set(key, json);
    if (result == kOk) this->callSink(this->value());
    return result;
  }
};

// Hands what is set to its sink, and stores nothing.
template <class T>
class TriggerParameterHelperWithSink : public IRtcParameter, public ParameterSink<T> {
 public:
  TriggerParameterHelperWithSink(ParameterRegistry& registry, const char* key) : registration_(registry, key, *this) {}
  virtual ~TriggerParameterHelperWithSink() = default;

  int set(const std::string& /*key*/, const JsonWrapper& json) override {
    T value;
    if (!fromJson(json, value)) return -kErrInvalidArgument;
    this->callSink(value);
    return kOk;
  }

  int get(const std::string& /*key*/, const char* /*args*/, JsonWrapper& /*out*/) override { return -kErrNotSupported; }

 private:
  NameRegistration registration_;
};

}  // namespace sorvan
