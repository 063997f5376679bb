#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commons/net/ip_address.h"

namespace sorvan {

class dns_request_handle;
class EngineContext;
struct HttpServiceSettings;

// Where a web service is: at the address of its settings, until a lookup of its host name finds another.
class WebServiceAddress {
 public:
  // Starts the lookup. `settings` must outlive this.
  WebServiceAddress(EngineContext& context, const HttpServiceSettings& settings);
  ~WebServiceAddress();

  WebServiceAddress(const WebServiceAddress&) = delete;
  WebServiceAddress& operator=(const WebServiceAddress&) = delete;

  // For the Host header; may be empty.
  const std::string& hostName() const;
  // `target` begins with a slash.
  std::string url(const std::string& target) const;

 private:
  void onResolved(int error, const std::vector<std::string>& addresses);

  const HttpServiceSettings& settings_;
  ip::sockaddr_t address_;
  std::unique_ptr<dns_request_handle> lookup_;
};

// The number by which a service knows a vendor, whose key does not travel over plain HTTP. Each has a seed of its own.
std::string vendorNumber(const std::string& vendorKey, uint64_t seed);

}  // namespace sorvan
