#pragma once
// The fixed-grid text editor: 68 lines of 80 cells. The visible lines are
// edited in the screen cells of the window rows while the text buffer holds
// the rest; storeWindow/showWindow move the window between the two places.

#include <cstdint>
#include <functional>
#include <string_view>

#include "dialog/MessageLine.h"
#include "editor/EditorState.h"
#include "editor/TextBuffer.h"
#include "platform/Machine.h"
#include "platform/ScreenPageStore.h"

namespace zpa {

// Actions that other parts of the program own. Whatever is not set does
// nothing, so an editor built on its own (as the tests build it) stays harmless.
struct EditorHooks {
  std::function<void()> nextTabStop;                  // Tab
  std::function<void()> previousTabStop;              // Shift+Tab
  std::function<void(std::uint8_t)> rulerCommand;     // Alt+F5 ... Alt+F10, with the scan code
  std::function<void()> showRuler;                    // row 1, colour 7 on 0
  std::function<void()> addressScreen;                // F1
  std::function<void()> insertAddressLine;            // F2
  std::function<void()> articleSelection;             // F3
  std::function<void()> insertAddressBlock;           // F4
  std::function<void()> insertBlock;                  // F10
  std::function<void(std::uint8_t)> altKeyFunctions;  // Alt+letter, with the scan code
};

class Editor {
 public:
  Editor(Machine& pc, ScreenPageStore& pages, MessageLine& messages, TextBuffer& buffer, EditorWindow& window,
         EditorState& state);

  EditorHooks hooks;

  // The editing loop; returns on Esc after insertOff and storeWindow.
  void editText();
  // Rows 23-25 while the editor runs; the caller blanks them first.
  void drawEditorHeader();
  void storeWindow();
  void showWindow();
  // Recomputes the window from window.height (18, or 11 during the article selection).
  void setWindowGeometry();
  void cursorHome();
  void clearText();
  void lineDown();
  void lineUp();
  void insertOff();
  void limitSignal();
  void marginWarning();

  // One key of the editing loop, after the message line was cleared; false for Esc.
  bool handleKey(Key key);
  // Pasted text (CP437, byte 10 ending a line) inserted at the cursor: the
  // rest of the line follows it, a line end starts a new line, a line that
  // passes the right margin goes on at the left margin on a new line, broken
  // at its last blank. Nothing of the text is lost: when it would run past the
  // last line the paste is refused whole, with a message.
  void paste(std::string_view text);
  // Writes the status line and places the cursor (the first step of every loop pass).
  void showStatus();

  // True from the start of editText until it returns normally: when the run
  // ends inside the editor, the newest text is still in the window rows.
  bool active() const { return active_; }
  // The window's lines stand on the screen (not covered by another screen).
  bool windowOnScreen() const { return active_ && !windowCovered_; }
  // Makes the buffer complete when the run ended inside the editor. While a
  // screen of its own covered the window (help page, address screen, article
  // selection, block list) the buffer already holds the window as it was
  // before, and the screen cells are not the text.
  void storeWindowForEmergency();

 private:
  void typeCharacter(std::uint8_t ch);
  void deleteAtCursor();
  void backspace();
  void endOfLine();
  void blankToEndOfLine();
  void pageBack();
  void pageForward();
  void textStart();
  void textEnd();
  void insertBlankLine();
  void duplicateLine();
  void deleteCursorLine();
  void copyRowToLineStore();
  void copyLineStoreToRow();
  void toggleInsert();
  void showHelp();
  void askAndClearText();
  void handleExtended(std::uint8_t scan);
  void runAltFunctionKey(std::uint8_t scan);
  // Runs an action that may draw over the window rows; the window goes into
  // the buffer first, so the text is whole even if the run ends inside it.
  void covering(const std::function<void()>& action);

  // Keys served by other areas (address screen, article selection, text
  // blocks, calculator), called through the hooks ProgramOwners sets.
  void addressScreen();
  void insertAddressLine();
  void articleSelection();
  void insertAddressBlock();
  void insertBlock();
  void altKeyFunctions(std::uint8_t scan);

  std::uint16_t rowOffset(int row) const { return static_cast<std::uint16_t>(SCREEN_ROW_BYTES * (row - 1)); }
  void setCursorShape(const CursorShape& shape);

  Machine& pc_;
  ScreenPageStore& pages_;
  MessageLine& messages_;
  TextBuffer& buffer_;
  EditorWindow& window_;
  EditorState& state_;
  bool active_ = false;
  bool windowCovered_ = false;
};

}  // namespace zpa
