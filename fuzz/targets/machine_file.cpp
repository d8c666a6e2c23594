// The utility's machine file: the parser, then a run of the utility on the
// machine it describes and the file written back.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "SimulatedMachine.h"
#include "Utility.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string error;
  auto machine = zpa::velutil::SimulatedMachine::parse(
      std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!machine) return 0;
  std::ostringstream out;
  const std::string_view letters[] = {"ensbm"};
  zpa::velutil::Utility(*machine, out).run(letters);
  (void)machine->updatedText();
  return 0;
}
