#include "engine/context/settings.h"

#include <arpa/inet.h>

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "commons/log/log.h"
#include "commons/platform/environment.h"
#include "commons/util/split.h"

namespace sorvan {
namespace {

bool isAddress(int family, const std::string& text) {
  in6_addr parsed{};
  return inet_pton(family, text.c_str(), &parsed) == 1;
}

std::string_view trimmed(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  while (text.ends_with(' ')) text.remove_suffix(1);
  return text;
}

template <class Number>
std::optional<Number> parseNumber(std::string_view text) {
  Number number{};
  const auto [end, error] = std::from_chars(text.begin(), text.end(), number);
  if (error != std::errc() || end != text.end()) return std::nullopt;
  return number;
}

std::optional<std::vector<std::string>> parseAddresses(std::string_view text) {
  std::vector<std::string> addresses;
  split(text, ',', addresses);
  for (std::string& address : addresses) {
    address = std::string(trimmed(address));
    if (!isAddress(AF_INET, address) && !isAddress(AF_INET6, address)) return std::nullopt;
  }
  return addresses;
}

// Host names end up in HTTP requests and page addresses, where any other character has a meaning of its own.
std::optional<std::string> parseHost(std::string_view text) {
  constexpr std::string_view kAllowed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_";
  if (text.find_first_not_of(kAllowed) != std::string_view::npos) return std::nullopt;
  return std::string(text);
}

// Splits "name" or "name:port".
std::optional<std::pair<std::string, uint16_t>> parseEndpoint(std::string_view text) {
  const size_t colon = text.find(':');
  const auto name = parseHost(text.substr(0, colon));
  const auto port = colon == std::string_view::npos ? kHttpPort : parseNumber<uint16_t>(text.substr(colon + 1));
  if (!name || name->empty() || !port || *port == 0) return std::nullopt;
  return std::pair(*name, *port);
}

std::optional<std::string> parseWebHost(std::string_view text) {
  if (!parseEndpoint(text)) return std::nullopt;
  return std::string(text);
}

// Each reader takes a well-formed text into its field, and leaves the settings alone otherwise.
template <auto Field, auto Parse>
bool readField(std::string_view text, Settings& settings) {
  const auto value = Parse(text);
  if (value) settings.*Field = *value;
  return value.has_value();
}

template <HttpServiceSettings Settings::*Service>
bool readServiceHost(std::string_view text, Settings& settings) {
  const auto host = parseHost(text);
  if (host) (settings.*Service).host = *host;
  return host.has_value();
}

template <HttpServiceSettings Settings::*Service>
bool readServiceAddress(std::string_view text, Settings& settings) {
  const auto endpoint = parseEndpoint(text);
  if (!endpoint || !isAddress(AF_INET, endpoint->first)) return false;
  (settings.*Service).address = endpoint->first;
  (settings.*Service).port = endpoint->second;
  return true;
}

struct Variable {
  const char* name;
  const char* builtIn;
  bool (*read)(std::string_view text, Settings& settings);
};

// The build defines each name as a macro that holds the default.
constexpr Variable kVariables[] = {
    {"SORVAN_DIRECTORY_ADDRESSES", SORVAN_DIRECTORY_ADDRESSES,
     readField<&Settings::directoryAddresses, parseAddresses>},
    {"SORVAN_DIRECTORY_HOST", SORVAN_DIRECTORY_HOST, readField<&Settings::directoryHost, parseHost>},
    {"SORVAN_ICE_ADDRESSES", SORVAN_ICE_ADDRESSES, readField<&Settings::iceAddresses, parseAddresses>},
    {"SORVAN_REPORT_ADDRESSES", SORVAN_REPORT_ADDRESSES, readField<&Settings::reportAddresses, parseAddresses>},
    {"SORVAN_REPORT_HOST", SORVAN_REPORT_HOST, readField<&Settings::reportHost, parseHost>},
    {"SORVAN_REPORT_WEB_HOST", SORVAN_REPORT_WEB_HOST, readField<&Settings::reportWebHost, parseWebHost>},
    {"SORVAN_POLICY_ADDRESS", SORVAN_POLICY_ADDRESS, readServiceAddress<&Settings::policy>},
    {"SORVAN_POLICY_HOST", SORVAN_POLICY_HOST, readServiceHost<&Settings::policy>},
    {"SORVAN_POLICY_SCRAMBLE", SORVAN_POLICY_SCRAMBLE, readField<&Settings::policyScramble, parseNumber<uint8_t>>},
    {"SORVAN_RECORDING_ADDRESS", SORVAN_RECORDING_ADDRESS, readServiceAddress<&Settings::recording>},
    {"SORVAN_RECORDING_HOST", SORVAN_RECORDING_HOST, readServiceHost<&Settings::recording>},
};

void take(const Variable& variable, const char* text, Settings& settings) {
  if (!variable.read(trimmed(text), settings)) log(LogLevel::error, "ignoring malformed %s: '%s'", variable.name, text);
}

}  // namespace

Settings defaultSettings() {
  Settings settings;
  for (const Variable& variable : kVariables) take(variable, variable.builtIn, settings);
  return settings;
}

Settings settingsFromEnvironment() {
  Settings settings = defaultSettings();
  for (const Variable& variable : kVariables) {
    if (const auto text = get_environment_variable(variable.name)) take(variable, text->c_str(), settings);
  }
  return settings;
}

}  // namespace sorvan
