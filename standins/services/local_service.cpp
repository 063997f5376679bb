#include "standins/services/local_service.h"

#include <cstdlib>

namespace sorvan::standin {
namespace {

// Within the block.
constexpr int kFirstDirectoryHost = 1;
constexpr int kFirstRelayHost = 11;
constexpr int kIceHost = 21;
constexpr int kReportHost = 31;
constexpr int kPolicyHost = 41;
constexpr int kRecordingHost = 51;

std::string commaSeparated(const std::vector<std::string>& addresses) {
  std::string text;
  for (const std::string& address : addresses) text += (text.empty() ? "" : ",") + address;
  return text;
}

std::string withPort(const HttpServiceSettings& service) {
  return service.address + ':' + std::to_string(service.port);
}

}  // namespace

LocalService::LocalService(event_engine& loop, ServerCounts counts)
    : ice_(loop, block_.address(kIceHost)),
      report_(loop, block_.address(kReportHost)),
      policy_(loop, block_.address(kPolicyHost), defaultSettings().policyScramble),
      recording_(loop, block_.address(kRecordingHost)) {
  std::vector<std::string> relayHosts(counts.relays);
  for (int i = 0; i < counts.relays; ++i) {
    relayHosts[i] = relays_.emplace_back(loop, block_.address(kFirstRelayHost + i), backbone_).host();
  }
  for (int i = 0; i < counts.directories; ++i) {
    directories_.emplace_back(loop, block_.address(kFirstDirectoryHost + i), relayHosts);
  }
}

void LocalService::keepHistory(bool keep) {
  for (Server& server : relays_) server.keepHistory(keep);
  for (Server& server : directories_) server.keepHistory(keep);
  ice_.keepHistory(keep);
  report_.keepHistory(keep);
  policy_.keepHistory(keep);
  recording_.keepHistory(keep);
}

Settings LocalService::settings() const {
  Settings settings{
      .iceAddresses = {ice_.host()},
      .reportAddresses = {report_.host()},
      .reportWebHost = "localhost",
      .policy = {.address = policy_.host(), .port = kUnprivilegedHttpPort},
      .policyScramble = defaultSettings().policyScramble,
      .recording = {.address = recording_.host(), .port = kUnprivilegedHttpPort},
  };
  for (const Directory& directory : directories_) settings.directoryAddresses.push_back(directory.host());
  return settings;
}

std::map<std::string, std::string> LocalService::environment() const {
  const Settings here = settings();
  return {
      {"SORVAN_DIRECTORY_ADDRESSES", commaSeparated(here.directoryAddresses)},
      {"SORVAN_DIRECTORY_HOST", here.directoryHost},
      {"SORVAN_ICE_ADDRESSES", commaSeparated(here.iceAddresses)},
      {"SORVAN_REPORT_ADDRESSES", commaSeparated(here.reportAddresses)},
      {"SORVAN_REPORT_HOST", here.reportHost},
      {"SORVAN_REPORT_WEB_HOST", here.reportWebHost},
      {"SORVAN_POLICY_ADDRESS", withPort(here.policy)},
      {"SORVAN_POLICY_HOST", here.policy.host},
      {"SORVAN_POLICY_SCRAMBLE", std::to_string(here.policyScramble)},
      {"SORVAN_RECORDING_ADDRESS", withPort(here.recording)},
      {"SORVAN_RECORDING_HOST", here.recording.host},
  };
}

void LocalService::exportEnvironment() const {
  for (const auto& [name, value] : environment()) {
    setenv(name.c_str(), value.c_str(), /*replace=*/1);  // NOLINT(concurrency-mt-unsafe)
  }
}

}  // namespace sorvan::standin
