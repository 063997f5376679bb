#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "commons/lifetime/callback.h"
#include "commons/packet/packet.h"

namespace sorvan {

namespace ip {
union sockaddr_t;
}

// Reads a T and hands it to a function that takes (T&) or (T&, const ip::sockaddr_t* from, bool is_datagram).
// A packet that has a sender came from the network, and is dropped when it is too short for its class.
template <class T, class Function>
struct bind_handler {
  Function function;

  void operator()(unpacker& in, const ip::sockaddr_t* from, bool is_datagram) const {
    T message;
    message.unmarshall(in);
    if (from != nullptr && in.ran_short()) return;
    if constexpr (std::is_invocable_v<Function, T&>) {
      function(message);
    } else {
      function(message, from, is_datagram);
    }
  }
};

// Picks a packet's handler by its uri alone. A handler may destroy the dispatcher.
class event_dispatcher {
 public:
  using handler = callback<void(unpacker& in, const ip::sockaddr_t* from, bool is_datagram)>;

  // The first handler bound to a uri stays.
  template <class T, class Function>
  void bind(Function function) {
    handlers_.try_emplace(T::kUri, bind_handler<T, Function>{std::move(function)});
  }

  // The member function's first parameter names the packet class.
  template <class Owner, class T, class... Origin>
  void bind(Owner* owner, void (Owner::*member)(T&, Origin...)) {
    bind<std::remove_const_t<T>>(
        [owner, member](T& message, Origin... origin) { (owner->*member)(message, origin...); });
  }

  // Null when there is none.
  const handler* find_handler(uint16_t uri) const;

  // A whole packet from inside the process. Fields that it lacks read as zero.
  void dispatch(std::string_view command) const;

  // A packet whose header a transport has checked, with `in` standing behind the total length.
  void dispatch(const ip::sockaddr_t& from, unpacker& in, uint16_t server_type, uint16_t uri, bool is_datagram) const;

 private:
  void call_handler(uint16_t uri, unpacker& in, const ip::sockaddr_t* from, bool is_datagram) const;

  std::unordered_map<uint16_t, handler> handlers_;
};

}  // namespace sorvan
