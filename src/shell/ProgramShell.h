#pragma once
// The frame of the office program: the start-up sequence with its start
// conditions, the start failure screen and the orderly end.

#include <functional>
#include <string>
#include <string_view>

#include "base/Configuration.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"
#include "platform/ScreenPageStore.h"

namespace zpa {

// The start-up loaders of the other areas, in the order start-up calls them.
// A loader that is not set is skipped.
struct StartUpLoaders {
  std::function<void()> setUpEditor;             // editor geometry and the default ruler
  std::function<void()> loadPrinterSetup;        // DRUCKER.ZPA; silent on errors
  std::function<void()> loadStandardRuler;       // STANDARD.TAB; silent on errors
  std::function<void()> loadStandardTextBlocks;  // the configured .TBS file
  std::function<bool()> dateNeeded;              // true: ask for today's date
  std::function<void()> askTodaysDate;
};

// What made the start fail, for a front end to name after the failure screen:
// the file (empty when the resident loader's vector was not prepared) and the
// DOS error code; NOT_NAMED until a start condition names its failure.
struct StartFailure {
  static constexpr int NOT_NAMED = -1;
  std::string fileName;
  int error = NOT_NAMED;
};

class ProgramShell {
 public:
  ProgramShell(Machine& pc, ScreenPageStore& pages, MessageLine& messages, Configuration& configuration)
      : pc_(pc), pages_(pages), messages_(messages), configuration_(configuration) {}

  // Everything up to the ready message on the start screen; the caller then
  // runs the main menu. A failed start condition ends in startFailureScreen.
  void startUp(const StartUpLoaders& loaders);
  // Explains the possible causes and ends the program (throws RunEnded{ENDED}).
  [[noreturn]] void startFailureScreen();
  // Moves rows 24-25 up one row, blanks row 25, leaves the cursor on row 22
  // for the DOS prompt and ends the program (throws RunEnded{ENDED}).
  [[noreturn]] void endProgram();

  StartFailure startFailure;  // set when a start condition failed

 private:
  [[noreturn]] void failStart(std::string_view fileName, int error);
  [[noreturn]] void leave();
  Machine& pc_;
  ScreenPageStore& pages_;
  MessageLine& messages_;
  Configuration& configuration_;
};

}  // namespace zpa
