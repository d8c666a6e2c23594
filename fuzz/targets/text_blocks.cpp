// Text-block files (.TBS) as the editor loads them for insertion by name,
// then every loaded block looked at.
#include "FuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& program = zpa::fuzz::startedProgram();
  program.dir.write("FUZZ.TBS", zpa::fuzz::bytesOf(data, size));
  program.run([&] {
    zpa::TextBlocks& blocks = program.parts.textBlocks;
    blocks.tbsFileName() = "FUZZ.TBS";
    blocks.loadBlocks();
    std::size_t total = 0;
    for (int i = 1; i <= blocks.blockCount(); ++i)
      total += blocks.blockName(i).size() + blocks.blockText(i).size();
    if (total > static_cast<std::size_t>(blocks.blockCount()) * 77)
      std::abort();  // a block beyond its record
  });
  return 0;
}
