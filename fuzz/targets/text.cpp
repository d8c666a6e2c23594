// Text files (.TXT): the text load with its ruler line, then the text shown in
// the editor window.
#include "FuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& program = zpa::fuzz::startedProgram();
  program.dir.write("FUZZ.TXT", zpa::fuzz::bytesOf(data, size));
  program.run([&] {
    auto& owners = program.parts;
    owners.textFiles.loadText("FUZZ");
    owners.ruler.applyRuler();
    owners.editor.showWindow();
  });
  return 0;
}
