#pragma once
// Every owner of the office program's state, built once, in this order; each is
// handed the collaborators it uses by reference. Only Program.cpp and
// StartUp.cpp see this.

#include "calculator/Calculator.h"
#include "config/ConfigurationProgram.h"
#include "dialog/FieldInput.h"
#include "dialog/FileDialogs.h"
#include "dialog/Mask.h"
#include "dialog/MenuBar.h"
#include "dialog/MessageLine.h"
#include "editor/EditorArea.h"
#include "editor/RecordData.h"
#include "editor/TextBlocks.h"
#include "records/RecordFile.h"
#include "records/RecordScreen.h"
#include "base/Configuration.h"
#include "shell/DatePrompt.h"
#include "dialog/ErrorHandler.h"
#include "shell/MainMenu.h"
#include "app/Program.h"
#include "shell/ProgramShell.h"
#include "platform/ScreenPageStore.h"

namespace zpa {

struct Program::Parts {
  explicit Parts(Machine& pc);
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;

  // Start-up up to the ready message (StartUp.cpp).
  void startUp();
  // Text blocks of the configured standard file.
  void loadStandardTextBlocks() { textBlocks.loadStandardTextBlocks(); }

  Configuration configuration;
  ScreenPageStore pages;
  MessageLine messages;
  ErrorHandler errors;
  FieldEditor fields;
  Mask mask;
  MenuBar menuBar;
  FileDialogs files;
  CurrentRecordFiles recordFiles;
  RecordScreen records;
  DatePrompt datePrompt;
  EditorArea editor;
  TextBlocks textBlocks;
  Calculator calculator;
  RecordData recordData;
  ConfigurationProgram configurationProgram;
  ProgramShell shell;
  MainMenu mainMenu;
};

}  // namespace zpa
