#pragma once

#include <string>

#include "engine/context/parameters/rtc_parameter.h"

namespace sorvan {

class IChatEngine;
class ParameterRegistry;

// Hands every "che." key to the media library for as long as it lives.
class LibraryParameters final : private IRtcParameter {
 public:
  explicit LibraryParameters(ParameterRegistry& registry);
  ~LibraryParameters();

  LibraryParameters(const LibraryParameters&) = delete;
  LibraryParameters& operator=(const LibraryParameters&) = delete;

  void attach(IChatEngine& library) { library_ = &library; }
  // The values that were set while there was no engine.
  void applyPending();

 private:
  int set(const std::string& key, const JsonWrapper& value) override;
  int get(const std::string& key, const char* args, JsonWrapper& out) override;
  int setByType(const char* key, const JsonWrapper& value);

  ParameterRegistry& registry_;
  IChatEngine* library_ = nullptr;
};

}  // namespace sorvan
