// The heap of one engine. That engine runs in a process of its own, away from the servers and from its partner.
#pragma once

#include <cstddef>
#include <string_view>

namespace sorvan::bench {

// The argument with which this program starts itself as that process.
inline constexpr std::string_view kHeapProcessArgument = "--heap-process";

// Holds a call with such a process, and gives the most bytes that it had in use.
size_t measureHeap();

// The work of that process, which writes its figure to standard output.
void runHeapProcess();

}  // namespace sorvan::bench
