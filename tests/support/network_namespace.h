// Lets a test make and break links and routes, and send anywhere, without touching the machine's network:
//
//   TEST(Monitor, SeesALinkComeUp) {
//     if (!runsInOwnNetwork()) return;
//     addLink("lan");
//     ip("address add 10.0.0.2/24 dev lan");
#pragma once

#include <string>

namespace sorvan::test {

// Runs the current test once more, in a new process that is root of a network namespace with loopback up and nothing
// else. True in that process. In this one it is false, and the test has taken on the other's outcome, or is skipped
// where the machine allows no such namespace.
[[nodiscard]] bool runsInOwnNetwork();

// These throw when they fail, and outside such a namespace.
void ip(const std::string& arguments);
// An Ethernet link that is up and leads to one named `name`-peer, which has no IPv4 address.
void addLink(const std::string& name);
// As in setKernelParameter("net/ipv4/icmp_echo_ignore_all", "1").
void setKernelParameter(const std::string& name, const std::string& value);

}  // namespace sorvan::test
