// What policies are made of. Everything here takes untrusted bytes and needs no engine.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sorvan {

// Where two documents set one parameter, the later kind wins.
enum class PolicyPriority { global = 1, deviceType, vendor, version };

// JSON objects, as text.
using PolicyTable = std::map<PolicyPriority, std::string>;

// Parameters travel and are stored compressed, with each byte then XORed with `scramble`. That protects nothing.
std::string encodeParams(std::string_view json, uint8_t scramble);
std::optional<std::string> decodeParams(std::string_view params, uint8_t scramble);

// The JSON object that a policy file carries; nothing when the file is damaged in any of its layers.
std::optional<std::string> parsePolicyDocument(std::string_view file, uint8_t scramble);

// The name of the document that `index` has for the longest prefix of `device`; empty when there is none.
std::string findDeviceDocument(const std::string& index, std::string_view device);

// One object with the members of all, and a version that is made of theirs.
std::string mergePolicies(const PolicyTable& documents);

// Empty when `policy` is no JSON.
std::string policyVersionOf(const std::string& policy);

}  // namespace sorvan
