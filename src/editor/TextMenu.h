#pragma once
// The text menu (main-menu choice 3): the text stays visible in the window
// rows above a message box and the seven-item bar; and the file sub-menu that
// the text files and the ruler files share.

#include <functional>
#include <string>
#include <string_view>

#include "dialog/DialogCore.h"
#include "dialog/FileDialogs.h"
#include "dialog/MenuBar.h"
#include "dialog/MessageLine.h"
#include "editor/Editor.h"
#include "editor/Ruler.h"
#include "editor/TextFiles.h"
#include "editor/TextOutput.h"
#include "platform/Machine.h"
#include "platform/ScreenPageStore.h"

namespace zpa {

// Items of areas that are built elsewhere; an item whose hook is not set does nothing.
struct TextMenuHooks {
  std::function<void()> addresses;   // item 4: maintainRecords for ADDRESS
  std::function<void()> articles;    // item 5: maintainRecords for ARTICLE
  std::function<void()> textBlocks;  // item 6: the text-block sub-menu
};

enum FileOperation : int { FILE_NONE = 0, FILE_LOAD = 1, FILE_SAVE = 2, FILE_DELETE = 3 };

struct FileChoice {
  int operation = FILE_NONE;  // 0 for Esc
  std::string baseName;       // without extension
};

struct TextMenuContext : DialogContext {
  Editor& editor;
  EditorState& state;
  TextBuffer& buffer;
  Ruler& ruler;
  TextFiles& textFiles;
  TextOutput& printing;
};

class TextMenu {
 public:
  explicit TextMenu(TextMenuContext context) : context_(context) {}

  TextMenuHooks hooks;

  // Entered from the main menu with a new, empty text; returns to it.
  void textMenu();
  // The load / save / delete bar, then the name (prefilled from defaultName,
  // which carries its extension). Esc in the name goes back to the bar.
  FileChoice fileMenu(std::string_view extension, std::string_view defaultName);

  // True from entering the text menu until it returns normally: the text in
  // the buffer is the user's.
  bool active() const { return active_; }
  // The text as a file would hold it when the editor was last entered, to tell
  // whether a visit that was cut short changed anything.
  const std::string& textAtEditStart() const { return textAtEditStart_; }

 private:
  using Operation = std::function<void(int operation, std::string_view baseName)>;
  void drawScreen();
  void drawMenuRows();
  bool leaveMenu();
  // With the setting that asks before ending: the question when the text
  // differs from what was loaded or saved; j saves first.
  bool leaveChangedText();
  bool saveBeforeLeaving();
  std::string currentText() const;
  void runItem(int item);
  void editTheText();
  // Item 2 and 3: the sub-menu, then the chosen operation until it completes;
  // a name that did not complete is asked again for the same operation.
  void fileItem(std::string_view extension, const std::string& defaultName, const Operation& operation);
  // The name dialog; nothing after Esc (row 25 is then cleared up to column 61).
  bool askName(std::string_view extension, std::string_view defaultName, std::string& baseName);
  void recordArea(const std::function<void()>& area);

  TextMenuContext context_;
  bool active_ = false;
  std::string textAtEditStart_;
  std::string textAtLastSave_;  // as a file would hold it, after the last load or save
};

}  // namespace zpa
