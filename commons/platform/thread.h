#pragma once

#include <string_view>

namespace sorvan {

enum class ThreadPriority { lowest, belowNormal, normal, aboveNormal, highest, timeCritical };

// Names the calling thread for debuggers, which may see only the beginning of a long name.
void set_thread_name(std::string_view name);

// Of the calling thread. -kErrNetworkDown, the runtime's code for any refusal by the system, when there is no such
// level or the process lacks the right to it.
int set_thread_priority(ThreadPriority level);

}  // namespace sorvan
