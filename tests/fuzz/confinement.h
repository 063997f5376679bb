#pragma once

#include <string>

namespace sorvan::test::fuzz {

// Inputs name addresses, hosts and files. So the process moves, for good, into a network that has nothing but loopback,
// and into a new temporary folder outside which it can write nothing. Returns that folder, which is now the current
// one, or throws what stood in the way. The process must still have one thread.
std::string confine();

}  // namespace sorvan::test::fuzz
