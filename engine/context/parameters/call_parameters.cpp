#include "engine/context/parameters/call_parameters.h"

namespace sorvan {

CallParameters::CallParameters(ParameterRegistry& registry)
    : audio{registry}, video{registry}, connection{registry}, session{registry} {}

CallParameters::~CallParameters() = default;

void CallParameters::resetCallScoped() {
  audio.muteMe.setValue(false);
  audio.mutePeers.setValue(false);
  video.muteMe.setValue(false);
  video.mutePeers.setValue(false);
  session.masterKey.setValue("");
}

}  // namespace sorvan
