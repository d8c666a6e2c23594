// Start-up of the whole program: the shell's sequence with the loaders of the
// other areas plugged in.

#include "app/ProgramParts.h"

namespace zpa {

void Program::Parts::startUp() {
  StartUpLoaders loaders;
  loaders.setUpEditor = [this] { editor.setUpEditor(); };
  loaders.loadPrinterSetup = [this] { editor.loadPrinterSetup(); };
  loaders.loadStandardRuler = [this] { editor.loadStandardRuler(); };
  loaders.loadStandardTextBlocks = [this] { loadStandardTextBlocks(); };
  loaders.dateNeeded = [this] { return datePrompt.needed(); };
  loaders.askTodaysDate = [this] { datePrompt.askTodaysDate(); };
  shell.startUp(loaders);
}

}  // namespace zpa
