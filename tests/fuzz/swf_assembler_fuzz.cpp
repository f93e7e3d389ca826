// The assembly notation on arbitrary text: whatever assembles must encode, read back,
// disassemble and assemble again to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "stage/swf/assembler.h"

namespace {

using namespace velmora::swf;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  auto actions = Assemble(source);
  if (!actions) return 0;
  auto bytes = WriteActions(*actions, false);
  if (!bytes) return 0;  // e.g. a record longer than 64 KB
  auto read = ReadActions(*bytes, false);
  Check(read.ok());
  auto again = Assemble(Disassemble(*read));
  Check(again.ok());
  auto bytes2 = WriteActions(*again, false);
  Check(bytes2.ok() && *bytes2 == *bytes);
  return 0;
}
