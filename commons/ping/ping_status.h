#pragma once

namespace sorvan {

enum class ping_status { ok, hostUnreachable, netUnreachable, timedOut, unknownError };

constexpr const char* ping_status_name(ping_status status) {
  switch (status) {
    case ping_status::ok: return "ok";
    case ping_status::hostUnreachable: return "host unreachable";
    case ping_status::netUnreachable: return "net unreachable";
    case ping_status::timedOut: return "timed out";
    default: return "unknown error";
  }
}

}  // namespace sorvan
