// The replay's key scripts: the parser of the key notation.
#include <cstdint>
#include <string_view>

#include "host/replay/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const zpa::replay::ParseResult result =
      zpa::replay::parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
  (void)result;
  return 0;
}
