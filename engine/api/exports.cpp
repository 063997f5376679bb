#include <new>

#include "engine/api/error_description.h"
#include "engine/api/rtc_engine.h"
#include "engine/context/version.h"
#include "sorvan/rtc_engine.h"

sorvan::IRtcEngine* createSorvanRtcEngine() { return new (std::nothrow) sorvan::RtcEngine; }

const char* getSorvanRtcEngineVersion(int* build) { return sorvan::getSdkVersion(build); }

const char* getSorvanRtcEngineErrorDescription(int code) { return sorvan::getErrorDescription(code); }
