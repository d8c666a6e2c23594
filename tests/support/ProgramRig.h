#pragma once
// The whole program's owners, built by the program's own composition root on
// a headless PC, with start-up's share of the dialogue core and the editor
// done, so that a test can run any area as the program wires it.

#include <memory>

#include "DialogFixture.h"
#include "TestHost.h"
#include "app/ProgramOwners.h"
#include "platform/DiskFaults.h"

namespace zpa::test {

struct ProgramRig {
  ProgramRig(Host& host, const MachineOptions& options) : pc(host, options), owners(pc) {
    pc.disk.useFileSystem(faults);
    startDialogs(owners.dialogs);
    owners.setUpEditor();
  }

  DiskFaults faults;  // before the PC, which uses it to the end
  Machine pc;
  ProgramOwners owners;
  Configuration& configuration = owners.dialogs.configuration;
  ScreenPageStore& pages = owners.dialogs.pages;
  MessageLine& messages = owners.dialogs.messages;
  ErrorHandler& errors = owners.dialogs.errors;
  FieldEditor& fields = owners.dialogs.fields;
  Mask& mask = owners.dialogs.mask;
  MenuBar& menuBar = owners.dialogs.menuBar;
  FileDialogs& files = owners.dialogs.files;
  TextBuffer& buffer = owners.buffer;
  EditorState& editorState = owners.editorState;
  Editor& editor = owners.editor;
  Ruler& ruler = owners.ruler;
  PrinterControl& printer = owners.printer;
  TextOutput& printing = owners.printing;
  TextFiles& textFiles = owners.textFiles;
};

}  // namespace zpa::test
