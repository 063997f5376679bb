#include "tests/fuzz/script.h"

#include "commons/packet/packer.h"
#include "commons/packet/unpacker.h"

namespace sorvan::test::fuzz {

Script readScript(std::string_view bytes) { return unpacker(bytes, wire::kLengthSize).pop<Script>(); }

std::string writeScript(const Script& script) {
  packer out;
  out << script;
  return out.pack() ? std::string(out.bytes()) : "";
}

}  // namespace sorvan::test::fuzz
