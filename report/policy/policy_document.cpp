#include "report/policy/policy_document.h"

#include "commons/compression/compression.h"
#include "report/schema/cache_document_types.h"
#include "report/schema/record_codec.h"
#include "sorvan/error_code.h"
#include "sorvan/json_wrapper.h"

namespace sorvan {
namespace {

constexpr char kDocumentVersionKey[] = "configVersion";
constexpr char kPolicyVersionKey[] = "policyVersion";
constexpr char kNoPolicyVersion[] = "0.0.0.0";

std::string scrambled(std::string_view bytes, uint8_t scramble) {
  std::string result(bytes);
  for (char& byte : result) byte = static_cast<char>(byte ^ scramble);
  return result;
}

}  // namespace

std::string encodeParams(std::string_view json, uint8_t scramble) {
  std::string compressed;
  return compress_string(json, compressed) == kOk ? scrambled(compressed, scramble) : "";
}

std::optional<std::string> decodeParams(std::string_view params, uint8_t scramble) {
  std::string json;
  if (uncompress_string(scrambled(params, scramble), json) != kOk) return std::nullopt;
  return json;
}

std::optional<std::string> parsePolicyDocument(std::string_view file, uint8_t scramble) {
  rtc::cache::PolicyDocument document;
  if (!decodeRecord(file, document)) return std::nullopt;
  auto json = decodeParams(document.params, scramble);
  if (!json || !JsonWrapper(json->c_str()).isObject()) return std::nullopt;
  return json;
}

std::string findDeviceDocument(const std::string& index, std::string_view device) {
  const JsonWrapper entries(index.c_str());
  if (!entries.isObject()) return {};

  std::string document;
  std::optional<size_t> longest;
  for (JsonWrapper entry = entries.firstChild(); entry.isValid(); entry = entry.next()) {
    const std::string_view prefix = entry.name();
    if (!device.starts_with(prefix) || (longest && prefix.size() <= *longest)) continue;
    longest = prefix.size();
    document = entry.getStringValue("");
  }
  return document;
}

std::string mergePolicies(const PolicyTable& documents) {
  JsonWrapper merged;
  std::string version;
  for (const auto& [priority, text] : documents) {
    JsonWrapper document(text.c_str());
    if (!version.empty()) version += '.';
    version += std::to_string(document.getIntValue(kDocumentVersionKey, 0));
    merged.merge(document);
  }
  merged.setStringValue(kPolicyVersionKey, version.c_str());
  return merged.toString();
}

std::string policyVersionOf(const std::string& policy) {
  const JsonWrapper json(policy.c_str());
  return json.isValid() ? json.getStringValue(kPolicyVersionKey, kNoPolicyVersion) : "";
}

}  // namespace sorvan
