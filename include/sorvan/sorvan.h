/// Everything that an application needs. Start with createSorvanRtcEngine() and IRtcEngine.
///
/// One header is left out: "sorvan/json_wrapper.h" needs cJSON, and serves only IRtcEngineEx::getParameters() and
/// IRtcEngineEx::getProfile().
#pragma once

#include "sorvan/device_managers.h"
#include "sorvan/engine_parameter.h"
#include "sorvan/error_code.h"
#include "sorvan/event_handler.h"
#include "sorvan/event_handler_ex.h"
#include "sorvan/network_info.h"
#include "sorvan/packet_observer.h"
#include "sorvan/rtc_engine.h"
#include "sorvan/rtc_engine_ex.h"
#include "sorvan/video_profile.h"
