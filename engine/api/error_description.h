#pragma once

namespace sorvan {

// The static text of an ErrorCode; empty, never null, for any other number.
const char* getErrorDescription(int code);

}  // namespace sorvan
