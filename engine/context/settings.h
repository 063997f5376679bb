#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sorvan {

inline constexpr uint16_t kHttpPort = 80;

struct HttpServiceSettings {
  std::string host;
  std::string address;        // IPv4; serves when there is no host name or its lookup fails
  uint16_t port = kHttpPort;  // of that address, and of those that a lookup finds

  bool operator==(const HttpServiceSettings&) const = default;
};

// Where the service lives. Addresses are numeric texts, and a list of them may be empty. An empty host name means
// that no lookup is made.
struct Settings {
  std::vector<std::string> directoryAddresses;
  std::string directoryHost;
  std::vector<std::string> iceAddresses;
  std::vector<std::string> reportAddresses;
  std::string reportHost;
  std::string reportWebHost;  // of the quality report page
  HttpServiceSettings policy;
  uint8_t policyScramble = 0;  // what the bytes of a policy document are XORed with
  HttpServiceSettings recording;

  bool operator==(const Settings&) const = default;
};

// What the library was built with: see cmake/settings.cmake.
Settings defaultSettings();

// The defaults, overridden by the SORVAN_* variables. A malformed value is logged, and its default stands.
Settings settingsFromEnvironment();

}  // namespace sorvan
