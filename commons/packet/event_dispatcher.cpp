#include "commons/packet/event_dispatcher.h"

#include "commons/log/log.h"

namespace sorvan {

const event_dispatcher::handler* event_dispatcher::find_handler(uint16_t uri) const {
  const auto found = handlers_.find(uri);
  return found == handlers_.end() ? nullptr : &found->second;
}

void event_dispatcher::dispatch(std::string_view command) const {
  unpacker in(command);
  uint16_t server_type = 0;
  uint16_t uri = 0;
  if (parse_packet_header(in, server_type, uri)) call_handler(uri, in, nullptr, true);
}

void event_dispatcher::dispatch(const ip::sockaddr_t& from, unpacker& in, uint16_t /*server_type*/, uint16_t uri,
                                bool is_datagram) const {
  call_handler(uri, in, &from, is_datagram);
}

void event_dispatcher::call_handler(uint16_t uri, unpacker& in, const ip::sockaddr_t* from, bool is_datagram) const {
  if (const handler* handle = find_handler(uri)) {
    (*handle)(in, from, is_datagram);
  } else {
    log(LogLevel::warning, "unrecognized uri %d", uri);
  }
}

}  // namespace sorvan
