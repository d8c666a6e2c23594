// Ruler files (STANDARD.TAB and the .TAB files of "Rand/Tab"): both readers,
// then the margins derived and the tab moves and ruler commands across the line.
#include "FuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& program = zpa::fuzz::startedProgram();
  const auto bytes = zpa::fuzz::bytesOf(data, size);
  program.dir.write("STANDARD.TAB", bytes);
  program.dir.write("FUZZ.TAB", bytes);
  program.run([&] {
    zpa::Ruler& ruler = program.parts.ruler;
    zpa::EditorState& state = program.parts.editorState;
    ruler.resetRuler();
    ruler.loadStandardRuler();
    ruler.applyRuler();
    ruler.loadRuler("FUZZ");
    for (int column = 1; column <= 80; column += 7) {
      state.cursorColumn = column;
      ruler.nextTabStop();
      ruler.previousTabStop();
    }
    for (std::uint8_t scan = 108; scan <= 113; ++scan) {
      state.cursorColumn = 1 + scan % 80;
      ruler.rulerCommand(scan);
    }
    ruler.applyRuler();
  });
  return 0;
}
