// The tables that hold unless the configuration replaces them. The first rule that fits is chosen.
#pragma once

#include <vector>

#include "media/quality/observer/tactic_rule.h"

namespace sorvan::rtc::netob {

std::vector<TacticRule> builtinAudioRules();
std::vector<TacticRule> builtinVideoRules();
std::vector<TacticRule> builtinPoorDeviceRules();

}  // namespace sorvan::rtc::netob
