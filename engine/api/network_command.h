// A network's picture on its way through the command queue.
#pragma once

#include <tuple>

#include "engine/packets/commands.h"
#include "sorvan/network_info.h"

namespace sorvan {

// The two records name their common fields alike, so the command's list serves for both.
inline CmdNetworkInfo toCommand(const network_info_t& info) {
  CmdNetworkInfo command;
  CmdNetworkInfo::fields(command) = CmdNetworkInfo::fields(info);
  return command;
}

inline network_info_t toNetworkInfo(const CmdNetworkInfo& command) {
  network_info_t info;
  CmdNetworkInfo::fields(info) = CmdNetworkInfo::fields(command);
  return info;
}

}  // namespace sorvan
