#pragma once

#include "engine/context/call_facts.h"

namespace sorvan {

// A relay packet with the two fields filled in by which most of them begin.
template <class Packet>
Packet fromThisUser(const CallFacts& call) {
  Packet message;
  message.cid = call.cid();
  message.uid = call.uid();
  return message;
}

}  // namespace sorvan
