#include "media/bridge/library_parameters.h"

#include "engine/context/parameters/parameter_registry.h"
#include "sorvan/media/media_library.h"

namespace sorvan {
namespace {

constexpr char kPrefix[] = "che.";

// Not 0, so that the registry keeps the value pending and every later engine gets it too.
constexpr int kAppliedAndKept = 1;

bool outlastsTheEngine(const std::string& key) {
  return key == media_key::kVolumeIndication || key == media_key::kRecapInterval;
}

}  // namespace

LibraryParameters::LibraryParameters(ParameterRegistry& registry) : registry_(registry) {
  registry_.registerPrefix(kPrefix, this);
}

LibraryParameters::~LibraryParameters() { registry_.unregisterPrefix(kPrefix); }

void LibraryParameters::applyPending() { registry_.applyPending(kPrefix, *this, /*exact=*/false); }

int LibraryParameters::set(const std::string& key, const JsonWrapper& value) {
  if (!library_) return -kErrNotInitialized;
  const int result = setByType(key.c_str(), value);
  return result == kOk && outlastsTheEngine(key) ? kAppliedAndKept : result;
}

int LibraryParameters::setByType(const char* key, const JsonWrapper& value) {
  if (value.isBoolean()) return library_->setBool(key, value.getBooleanValue(false));
  if (value.isNumber()) return library_->setInt(key, value.getIntValue(0));
  if (value.isString()) return library_->setString(key, value.getStringValue(""));
  if (value.isObject()) return library_->setObject(key, value.toString().c_str());
  return -kErrFailed;
}

int LibraryParameters::get(const std::string& key, const char* args, JsonWrapper& out) {
  if (!library_) return -kErrNotInitialized;
  IMediaText* json = nullptr;
  if (const int result = library_->getParameter(key.c_str(), args, json); result != kOk) return result;
  if (!json) return -kErrFailed;
  out.parse(json->text());
  json->release();
  return out.isValid() ? kOk : -kErrFailed;
}

}  // namespace sorvan
