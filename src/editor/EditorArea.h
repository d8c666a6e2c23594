#pragma once
// The text editor's area as the rest of the program sees it: its start-up
// loaders, the text menu (main-menu choice 3) and the emergency save.

#include <memory>

#include "dialog/FieldInput.h"
#include "dialog/FileDialogs.h"
#include "dialog/Mask.h"
#include "dialog/MenuBar.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"
#include "base/Configuration.h"
#include "dialog/ErrorHandler.h"
#include "platform/ScreenPageStore.h"

namespace zpa {

struct EditorCollaborators {
  Machine& pc;
  MessageLine& messages;
  FieldEditor& fields;
  Mask& mask;
  MenuBar& menuBar;
  FileDialogs& files;
  ErrorHandler& errors;
  ScreenPageStore& pages;
  Configuration& configuration;
};

class EditorArea {
 public:
  explicit EditorArea(EditorCollaborators collaborators);
  ~EditorArea();
  EditorArea(const EditorArea&) = delete;
  EditorArea& operator=(const EditorArea&) = delete;

  // Start-up loaders, in the order start-up calls them.
  void setUpEditor();        // text segment, 68 lines, window height 18 at row 2; resetRuler
  void loadPrinterSetup();   // DRUCKER.ZPA; errors are silent, what was read stays
  void loadStandardRuler();  // STANDARD.TAB; errors are silent, the default ruler stays
  // Main-menu choice 3; returns when the user leaves the text menu.
  void textMenu();
  // Sends printer control string n (1-8); the menu bar calls it on "Drucken".
  void sendPrinterCode(int n);

  // True while the text menu holds a text that may have changes not saved:
  // the editor was visited since the last load or save, or is open now.
  bool textChanged() const;
  // Writes a changed text to a new NOTFALL.TXT (NOTFALL1.TXT, ... when that exists).
  void emergencySave();

  // The owners inside the area (EditorAreaParts.h), for tests.
  struct State;
  State& parts() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

}  // namespace zpa
