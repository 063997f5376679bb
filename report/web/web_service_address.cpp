/*
 * Keeps the address of a web service, which starts as the configured one and is replaced when the
 * host lookup succeeds.
 */
#include "report/web/web_service_address.h"

#include "commons/hash/city_hash.h"
#include "commons/net/dns_resolver.h"
#include "engine/context/engine_context.h"

namespace sorvan {

WebServiceAddress::WebServiceAddress(EngineContext& context, const HttpServiceSettings& settings)
    : settings_(settings), address_(ip::to_address(settings.address, settings.port)) {
  // Started after `address_` is set, so that even an early answer is not overwritten by the
  // configured address.
  lookup_ = context.resolveHost(this, settings.host, std::bind_front(&WebServiceAddress::onResolved, this),
                                /*useCache=*/true);
}

WebServiceAddress::~WebServiceAddress() = default;

const std::string& WebServiceAddress::hostName() const { return settings_.host; }

std::string WebServiceAddress::url(const std::string& target) const {
  return "http://" + ip::to_string(address_) + target;
}

void WebServiceAddress::onResolved(int error, const std::vector<std::string>& addresses) {
  // Takes the first address only; an error or an empty list leaves the current one in use.
  if (error == 0 && !addresses.empty()) address_ = ip::to_address(addresses.front(), settings_.port);
}

std::string vendorNumber(const std::string& vendorKey, uint64_t seed) {
  return std::to_string(CityHash64WithSeed(vendorKey.data(), vendorKey.size(), seed));
}

}  // namespace sorvan
