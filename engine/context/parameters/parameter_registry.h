#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/context/parameters/rtc_parameter.h"
#include "sorvan/json_wrapper.h"

namespace sorvan {

class RtcEngineNotification;

// Where a set of parameters comes from decides how it is treated:
//
//                        a refused key      the application hears   may name a file or the key, or turn the
//                                                                   microphone or the camera on
//   application          stays pending      of each result          yes
//   applicationInCall    is reported        of each result          yes
//   configFile           stays pending      nothing                 yes
//   policy               stays pending      nothing                 no
//   relay                is dropped         nothing                 no
enum class ParameterSource { application, applicationInCall, configFile, policy, relay };

// Routes named parameters to the objects that own them, on the worker thread. A value that nobody takes can stay
// pending for a handler that registers later: that is how "che." keys reach a media engine that does not exist yet.
// Handlers are not owned, and unregister before they die.
class ParameterRegistry {
 public:
  explicit ParameterRegistry(RtcEngineNotification& notification);

  ParameterRegistry(const ParameterRegistry&) = delete;
  ParameterRegistry& operator=(const ParameterRegistry&) = delete;

  // Offers each member of a JSON object to the handler of its name, then to the fallback, then to the handler of its
  // prefix, until one takes it. Anything but an object is ignored.
  void setParameters(const std::string& text, ParameterSource source);
  void setParameters(const JsonWrapper& parameters, ParameterSource source);

  // `keys` is a JSON array of "key" or "key:arguments". `answer` becomes an object of those that were answered, or is
  // left alone when `keys` is no array.
  void getParameters(const std::string& keys, JsonWrapper& answer);

  // False for an empty text, a null handler or a text that is taken. Otherwise the handler is offered what is pending.
  bool registerName(const std::string& key, IRtcParameter* handler);
  bool registerPrefix(const std::string& prefix, IRtcParameter* handler);
  bool unregisterName(const std::string& key) { return names_.erase(key) != 0; }
  bool unregisterPrefix(const std::string& prefix) { return prefixes_.erase(prefix) != 0; }
  void setFallbackHandler(IRtcParameter* handler) { fallback_ = handler; }

  // Offers the pending values whose keys begin with `text` or, when `exact`, the one of that name if it is an object.
  // Those that the handler takes are pending no longer.
  void applyPending(const std::string& text, IRtcParameter& handler, bool exact);

  IRtcParameter* findPrefixHandler(std::string_view key) const;

 private:
  using Handlers = std::map<std::string, IRtcParameter*, std::less<>>;

  void setMember(const std::string& key, const JsonWrapper& value, ParameterSource source);
  int offer(const std::string& key, const JsonWrapper& value);
  void getMember(const std::string& request, JsonWrapper& answer);
  IRtcParameter* findNamedHandler(std::string_view key) const;
  bool add(Handlers& handlers, const std::string& text, IRtcParameter* handler, bool exact);

  RtcEngineNotification& notification_;
  Handlers names_;
  Handlers prefixes_;
  IRtcParameter* fallback_ = nullptr;
  JsonWrapper pending_;
};

}  // namespace sorvan
