// The cache file names the session in progress, so that the next call can report one that crashed or never joined.
#pragma once

namespace sorvan {

class CallContext;

// Also puts what the file says of the last session into the call's lastCall().
void recordSessionBegin(CallContext& call);
void recordSessionEnd(CallContext& call, bool joined);

}  // namespace sorvan
