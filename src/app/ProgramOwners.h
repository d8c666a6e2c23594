#pragma once
// Every owner of the office program's state, built once, in this order; each
// is handed the references it uses. This list is the one place where the
// program is put together: Program runs it, and the tests build it the same way.
// ProgramOwners is declared here and defined in ProgramOwners.cpp.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "calculator/Calculator.h"
#include "config/ConfigurationProgram.h"
#include "dialog/DialogCore.h"
#include "editor/Editor.h"
#include "editor/EditorState.h"
#include "editor/EmergencySave.h"
#include "editor/RecordInsertion.h"
#include "editor/Ruler.h"
#include "editor/TextBlocks.h"
#include "editor/TextBuffer.h"
#include "editor/TextFiles.h"
#include "editor/TextMenu.h"
#include "editor/TextOutput.h"
#include "platform/Machine.h"
#include "printer/PrinterControl.h"
#include "records/RecordFile.h"
#include "records/RecordScreen.h"
#include "shell/DatePrompt.h"
#include "shell/MainMenu.h"
#include "shell/ProgramShell.h"

namespace zpa {

struct ProgramOwners {
  explicit ProgramOwners(Machine& pc);
  ProgramOwners(const ProgramOwners&) = delete;
  ProgramOwners& operator=(const ProgramOwners&) = delete;

  // Start-up up to the ready message: the shell's sequence with the loaders of
  // the areas plugged in.
  void startUp();
  // Start-up's share of the editor: the text segment, 68 lines, the window of
  // 18 rows from row 2, and the default ruler.
  void setUpEditor();
  // True while the text menu holds a text that may have changes not saved:
  // the editor was visited since the last load or save, or is open now.
  bool textChanged() const;
  // Writes a changed text to a new NOTFALL.TXT (NOTFALL1.TXT, ... when that exists)
  // and tells how that went; once the text is saved, later calls write nothing.
  EmergencyOutcome emergencySave();
  // What emergencySave would write, composed for a crash handler: nothing is
  // allocated or locked, only the emulated memory and the editor's state are
  // read. 0 when there is nothing to rescue.
  std::size_t crashText(std::span<char> out) const noexcept;

  DialogCore dialogs;
  CurrentRecordFiles recordFiles;
  RecordScreen records;
  DatePrompt datePrompt;
  TextBuffer buffer;
  EditorWindow window;
  EditorState editorState;
  Editor editor;
  Ruler ruler;
  PrinterControl printer;
  TextOutput printing;
  TextFiles textFiles;
  TextMenu textMenu;
  TextBlocks textBlocks;
  Calculator calculator;
  RecordInsertion recordInsertion;
  ConfigurationProgram configurationProgram;
  ProgramShell shell;
  MainMenu mainMenu;

  // What ZPA.INI held that the program could not use, read when the owners
  // were built; a front end says it on standard error.
  std::vector<std::string> settingsProblems;

  bool editorReady = false;  // start-up has set up the text buffer
  bool rescued = false;      // the emergency file holds the whole text; once is enough
  EmergencyOutcome rescue;   // how the last emergency save went
};

}  // namespace zpa
