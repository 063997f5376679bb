#pragma once

#include <functional>
#include <string_view>
#include <thread>

namespace sorvan {

enum class ThreadPriority { lowest, belowNormal, normal, aboveNormal, highest, timeCritical };

// Not joinable when the system has no room for another thread.
std::thread try_start_thread(std::function<void()> body);

// Names the calling thread for debuggers, which may see only the beginning of a long name.
void set_thread_name(std::string_view name);

// Of the calling thread. -kErrNetworkDown, the runtime's code for any refusal by the system, when there is no such
// level or the process lacks the right to it.
int set_thread_priority(ThreadPriority level);

}  // namespace sorvan
