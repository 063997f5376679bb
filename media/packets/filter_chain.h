#pragma once

#include <algorithm>
#include <vector>

#include "media/packets/packet_filter.h"

namespace sorvan {

// Filters of one kind, in order. It does not own them, and is complete before the first packet runs through it.
template <class Filter>
class FilterChain {
 public:
  // Lower priorities run first, equal ones in the order in which they were added.
  void add(Filter& filter, int priority) {
    const auto runsLater = [priority](const Member& member) { return member.priority > priority; };
    members_.insert(std::find_if(members_.begin(), members_.end(), runsLater), {&filter, priority});
  }

  // The result of the filter that consumed the record; kPassPacket when none did.
  int run(auto& record) const {
    for (const Member& member : members_) {
      if (const int result = member.filter->filter(record); result != kPassPacket) return result;
    }
    return kPassPacket;
  }

 private:
  struct Member {
    Filter* filter;
    int priority;
  };

  std::vector<Member> members_;
};

}  // namespace sorvan
