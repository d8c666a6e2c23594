/*
 * Runs the text editor: each pass of the loop writes the status line, waits for a key or pasted
 * text and carries it out. Typing and deleting change only the screen cells of the window rows, so
 * the buffer's copy of those lines is out of date meanwhile. Whatever scrolls or moves whole lines
 * therefore calls storeWindow first, then changes the position or the buffer, then calls
 * showWindow. Apart from clearing, moves keep currentLine equal to topLine + cursorRow - topRow,
 * with lines counted from 0 and rows from 1. Functions owned by other areas are reached through
 * hooks, inside covering where they may draw over the window.
 */
#include "editor/Editor.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "base/Messages.h"
#include "codepage/Cp437.h"

namespace zpa {

namespace {
constexpr std::uint8_t SECTION_SIGN = 21;  // "§" in code page 437, typed by its own key
constexpr int HELP_PAGE = 1;
constexpr int SAVE_PAGE = 0;
constexpr int LAST_COLUMN = TEXT_COLUMNS;
// The range is tested as a whole, so codes in the gaps between the letter rows of the keyboard
// also reach the altKeyFunctions hook.
constexpr std::uint8_t FIRST_ALT_LETTER_SCAN = 16;
constexpr std::uint8_t LAST_ALT_LETTER_SCAN = 50;

// A number as BASIC prints it: the sign position (a blank), the digits, one blank.
void printStatusNumber(Console& console, int row, int column, int value) {
  std::array<char, 16> text{};
  text[0] = ' ';
  char* end = std::to_chars(text.data() + 1, text.data() + text.size() - 1, value).ptr;
  *end++ = ' ';
  console.locate(row, column);
  console.print(std::string_view(text.data(), static_cast<std::size_t>(end - text.data())));
}
}  // namespace

Editor::Editor(Machine& pc, ScreenPageStore& pages, MessageLine& messages, TextBuffer& buffer,
               EditorWindow& window, EditorState& state)
    : pc_(pc), pages_(pages), messages_(messages), buffer_(buffer), window_(window), state_(state) {}

// ---------------------------------------------------------------- the loop

void Editor::editText() {
  active_ = true;
  windowCovered_ = false;
  for (;;) {
    showStatus();
    const Input input = pc_.keyboard.waitInput();
    // The message stays readable until the next input, and goes before that input is carried out,
    // whether it is a key or a paste.
    if (messages_.messageShown != 0) messages_.clearMessage();
    if (input.paste) {
      paste(*input.paste);
      continue;
    }
    if (!handleKey(input.key)) break;
  }
  active_ = false;
}

void Editor::showStatus() {
  Console& console = pc_.console;
  // The cursor is hidden while it travels to row 25 and shown again only at its place in the text.
  console.showCursor(false);
  console.color(7, 0);
  printStatusNumber(console, 25, 11, state_.currentLine + 1);
  printStatusNumber(console, 25, 24, state_.cursorColumn);
  console.locate(state_.cursorRow, state_.cursorColumn);
  console.showCursor(true);
}

bool Editor::handleKey(Key key) {
  if (key.isExtended()) {
    handleExtended(key.scan);
    return true;
  }
  const std::uint8_t ch = key.code;
  // The section sign has a code below 32 and would otherwise be taken for a control key.
  if (ch >= 32 || ch == SECTION_SIGN) {
    typeCharacter(ch);
    return true;
  }
  switch (ch) {
    case keys::ENTER:
      // Enter only moves: it neither splits the line nor inserts one. On the last text line the
      // cursor still goes to the left margin and lineDown gives the signal.
      state_.cursorColumn = state_.leftMargin;
      lineDown();
      break;
    case keys::TAB:
      insertOff();
      if (hooks.nextTabStop) hooks.nextTabStop();
      break;
    case keys::BACKSPACE:
      backspace();
      break;
    case keys::ESC:
      insertOff();
      // Brings the visible lines into the buffer, so the whole text is there when editText
      // returns.
      storeWindow();
      return false;
    default:
      break;
  }
  return true;
}

void Editor::handleExtended(std::uint8_t scan) {
  using namespace keys;
  if (scan >= SCAN_ALT_F1 && scan <= SCAN_ALT_F10) {
    runAltFunctionKey(scan);
    return;
  }
  if (scan >= FIRST_ALT_LETTER_SCAN && scan <= LAST_ALT_LETTER_SCAN) {
    altKeyFunctions(scan);
    return;
  }
  switch (scan) {
    case SCAN_SHIFT_TAB:
      insertOff();
      if (hooks.previousTabStop) hooks.previousTabStop();
      break;
    case SCAN_LEFT:
      insertOff();
      // Only the margin column itself stops the cursor. Once outside the margins it moves freely:
      // with left margin 5, Alt+F3 puts it in column 4, and Left goes on down to column 1.
      if (state_.cursorColumn == state_.leftMargin)
        limitSignal();
      else
        state_.cursorColumn = std::max(state_.cursorColumn - 1, 1);
      break;
    case SCAN_RIGHT:
      insertOff();
      if (state_.cursorColumn == state_.rightMargin)
        limitSignal();
      else
        state_.cursorColumn = std::min(state_.cursorColumn + 1, LAST_COLUMN);
      break;
    case SCAN_UP:
      // lineUp and lineDown switch insert mode off themselves.
      lineUp();
      break;
    case SCAN_DOWN:
      lineDown();
      break;
    case SCAN_HOME:
      insertOff();
      state_.cursorRow = window_.topRow;
      state_.currentLine = state_.topLine;
      state_.cursorColumn = state_.leftMargin;
      break;
    case SCAN_END:
      insertOff();
      state_.cursorRow = window_.bottomRow;
      // End goes to the last line of the window, not to the end of the text line; Ctrl+Right does
      // that.
      state_.currentLine = state_.topLine + window_.height - 1;
      state_.cursorColumn = state_.leftMargin;
      break;
    case SCAN_PGUP:
      insertOff();
      pageBack();
      break;
    case SCAN_PGDN:
      insertOff();
      pageForward();
      break;
    case SCAN_CTRL_PGUP:
      insertOff();
      textStart();
      break;
    case SCAN_CTRL_PGDN:
      insertOff();
      textEnd();
      break;
    case SCAN_CTRL_LEFT:
      insertOff();
      state_.cursorColumn = state_.leftMargin;
      break;
    case SCAN_CTRL_RIGHT:
      insertOff();
      endOfLine();
      break;
    case SCAN_CTRL_END:
      insertOff();
      blankToEndOfLine();
      break;
    case SCAN_DEL:
      // Del, like Backspace, leaves insert mode as it is.
      deleteAtCursor();
      break;
    case SCAN_INS:
      toggleInsert();
      break;
    case SCAN_F1:
      addressScreen();
      break;
    case SCAN_F2:
      insertAddressLine();
      break;
    case SCAN_F3:
      articleSelection();
      break;
    case SCAN_F4:
      insertAddressBlock();
      break;
    case SCAN_F5:
      copyRowToLineStore();
      break;
    case SCAN_F6:
      copyLineStoreToRow();
      break;
    case SCAN_F7:
      insertBlankLine();
      break;
    case SCAN_F8:
      duplicateLine();
      break;
    case SCAN_F9:
      showHelp();
      break;
    case SCAN_F10:
      insertBlock();
      break;
    default:
      break;  // Alt+digits, Shift+F and Ctrl+F keys and the rest mean nothing here
  }
}

void Editor::runAltFunctionKey(std::uint8_t scan) {
  insertOff();
  switch (scan) {
    case keys::SCAN_ALT_F1:
      // The cursor steps just outside the margin, which the arrow keys do not allow.
      state_.cursorColumn = std::min(state_.rightMargin + 1, LAST_COLUMN);
      break;
    case keys::SCAN_ALT_F2:
      askAndClearText();
      break;
    case keys::SCAN_ALT_F3:
      state_.cursorColumn = std::max(state_.leftMargin - 1, 1);
      break;
    case keys::SCAN_ALT_F4:
      deleteCursorLine();
      break;
    default:
      if (hooks.rulerCommand) hooks.rulerCommand(scan);
      break;
  }
  if (hooks.showRuler) hooks.showRuler();
}

// ---------------------------------------------------------------- header, sounds, cursor

void Editor::drawEditorHeader() {
  Console& console = pc_.console;
  // The literals are UTF-8, the screen needs CP437; without the conversion each umlaut would take
  // two cells.
  auto write = [&console](int row, int column, std::string_view utf8) {
    console.locate(row, column);
    console.print(cp437(utf8));
  };
  console.color(7, 0);
  write(23, 2, "Text");
  write(23, 10, ": Sie können nun Ihren Text bearbeiten !");
  // The gaps fit showStatus: the line number is printed from column 11, right behind "Textzeile:",
  // and the column number from 24, after "Spalte: ". Moving a label means moving the number too.
  write(25, 1, "Textzeile:     Spalte: ");
  console.color(0, 7);
  write(23, 54, " F 9 ");
  write(25, 54, "<ESC>");
  console.color(7, 0);
  write(23, 60, "Belegung der");
  write(24, 60, "Funktionstasten");
  write(25, 60, "zurück zum Textmenü");
}

// Differs from marginWarning only in the last tone, which is higher here.
void Editor::limitSignal() {
  for (int hz : {1800, 1400, 1800, 1400, 2400}) pc_.speaker.tone(hz, 1);
}

void Editor::marginWarning() {
  for (int hz : {1800, 1400, 1800, 1400, 1800}) pc_.speaker.tone(hz, 1);
}

void Editor::setCursorShape(const CursorShape& shape) {
  pc_.console.setCursorShape(shape.start, shape.end);
}

// Flag and cursor shape change together, since the shape is what shows the user the mode.
void Editor::insertOff() {
  state_.insertMode = 0;
  setCursorShape(pages_.normalCursor);
}

void Editor::toggleInsert() {
  if (state_.insertMode != 0) {
    insertOff();
    return;
  }
  state_.insertMode = 1;
  setCursorShape(pages_.insertCursor);
}

// Sets only the position. The screen still shows the old lines until showWindow runs, as in
// clearText.
void Editor::cursorHome() {
  state_.topLine = 0;
  state_.currentLine = 0;
  state_.cursorRow = window_.topRow;
  state_.cursorColumn = state_.leftMargin;
  setCursorShape(pages_.normalCursor);
}

// ---------------------------------------------------------------- window and buffer

void Editor::setWindowGeometry() {
  EditorWindow& w = window_;
  w.bottomRow = w.topRow + w.height - 1;
  w.windowBytes = w.height * SCREEN_ROW_BYTES;
  w.topRowOffset = SCREEN_ROW_BYTES * (w.topRow - 1);
  w.pageStep = w.height - 2;
  w.lastTextLine = TEXT_LINES + w.firstTextLine - 1;
  w.highestTopLine = w.lastTextLine - w.pageStep - 1;
  w.lineStoreIndex = w.lastTextLine + 1;
}

// The target is found from topLine, so this must run before topLine changes; otherwise the visible
// lines would overwrite other lines of the text.
void Editor::storeWindow() {
  pc_.memory.farMove(pc_.console.videoSegment(), static_cast<std::uint16_t>(window_.topRowOffset),
                     buffer_.segment(), TextBuffer::lineOffset(state_.topLine),
                     static_cast<std::uint16_t>(window_.windowBytes));
}

// Overwrites the window rows; edits not yet stored are lost.
void Editor::showWindow() {
  pc_.memory.farMove(buffer_.segment(), TextBuffer::lineOffset(state_.topLine), pc_.console.videoSegment(),
                     static_cast<std::uint16_t>(window_.topRowOffset),
                     static_cast<std::uint16_t>(window_.windowBytes));
}

void Editor::storeWindowForEmergency() {
  if (!windowCovered_) storeWindow();
}

void Editor::covering(const std::function<void()>& action) {
  // Storing the window is harmless: its buffer lines are stale while the editor runs.
  storeWindow();
  windowCovered_ = true;
  // The action must leave the window rows as text again, since nothing is redrawn here. If it ends
  // by an exception, windowCovered_ stays true and storeWindowForEmergency does not take the
  // foreign screen for text.
  action();
  windowCovered_ = false;
}

void Editor::clearText() {
  // No storeWindow comes first, because the visible text is being discarded as well.
  for (int k = 0; k < TEXT_LINES; ++k) buffer_.blankLine(k);
  messages_.clearMessage();
  cursorHome();
  showWindow();
}

// ---------------------------------------------------------------- moving

void Editor::lineUp() {
  insertOff();
  if (state_.cursorRow > window_.topRow) {
    // Inside the window only the cursor moves, so nothing is copied.
    --state_.cursorRow;
    --state_.currentLine;
  } else if (state_.topLine == 0) {
    limitSignal();
  } else {
    storeWindow();
    --state_.topLine;
    --state_.currentLine;
    showWindow();
  }
}

void Editor::lineDown() {
  insertOff();
  if (state_.cursorRow < window_.bottomRow) {
    ++state_.cursorRow;
    ++state_.currentLine;
  } else if (state_.topLine == window_.highestTopLine) {
    limitSignal();
  } else {
    storeWindow();
    ++state_.topLine;
    ++state_.currentLine;
    showWindow();
  }
}

void Editor::pageBack() {
  storeWindow();
  state_.topLine -= window_.pageStep;
  if (state_.topLine < 0) {
    state_.topLine = 0;
    limitSignal();
  }
  state_.currentLine = state_.topLine + state_.cursorRow - window_.topRow;
  showWindow();
}

void Editor::pageForward() {
  storeWindow();
  state_.topLine += window_.pageStep;
  // With a highest top line of 50, paging from 34 reaches it silently, while paging from 40 would
  // give 56 and is cut to 50 with the signal.
  if (state_.topLine > window_.highestTopLine) {
    state_.topLine = window_.highestTopLine;
    limitSignal();
  }
  state_.currentLine = state_.topLine + state_.cursorRow - window_.topRow;
  showWindow();
}

void Editor::textStart() {
  storeWindow();
  state_.topLine = 0;
  state_.currentLine = 0;
  state_.cursorRow = window_.topRow;
  state_.cursorColumn = state_.leftMargin;
  showWindow();
}

void Editor::textEnd() {
  storeWindow();
  state_.topLine = window_.highestTopLine;
  // The cursor goes to the first line of the last window, not to the last line of the text.
  state_.currentLine = state_.topLine;
  state_.cursorRow = window_.topRow;
  state_.cursorColumn = state_.leftMargin;
  showWindow();
}

void Editor::endOfLine() {
  const Console& console = pc_.console;
  // Looks from column 80 leftwards for the last character and stops behind it. Text left of the
  // margin does not count; a line that is blank from the margin on puts the cursor at the left
  // margin.
  for (int c = LAST_COLUMN; c >= state_.leftMargin && c >= 1; --c) {
    if (console.charAt(state_.cursorRow, c) != ' ') {
      state_.cursorColumn = c == LAST_COLUMN ? LAST_COLUMN : c + 1;
      return;
    }
  }
  state_.cursorColumn = state_.leftMargin;
}

// ---------------------------------------------------------------- cells of the cursor row

void Editor::typeCharacter(std::uint8_t ch) {
  Console& console = pc_.console;
  const int row = state_.cursorRow;
  const int column = state_.cursorColumn;
  if (state_.insertMode != 0 && column <= state_.rightMargin) {
    // Runs from right to left so each cell is read before it is overwritten. With right margin 70
    // and the cursor in 68, 69 goes to 70 and 68 to 69; what stood in 70 is lost, and cells beyond
    // the margin stay put.
    for (int c = state_.rightMargin; c > column; --c)
      console.setCell(row, c, console.charAt(row, c - 1), console.attrAt(row, c - 1));
  }
  console.setCell(row, column, ch, BLANK_ATTRIBUTE);
  // The cursor stays on the margin, so the next character replaces this one; typing does not wrap.
  if (column == state_.rightMargin) {
    limitSignal();
    return;
  }
  if (column == state_.warningColumn) marginWarning();
  state_.cursorColumn = std::min(column + 1, LAST_COLUMN);
}

void Editor::deleteAtCursor() {
  Console& console = pc_.console;
  const int row = state_.cursorRow;
  // Pulls in everything up to column 80, also text beyond the right margin, unlike inserting,
  // which shifts only up to the margin.
  for (int c = state_.cursorColumn; c < LAST_COLUMN; ++c)
    console.setCell(row, c, console.charAt(row, c + 1), console.attrAt(row, c + 1));
  console.setCell(row, LAST_COLUMN, ' ', BLANK_ATTRIBUTE);
}

void Editor::backspace() {
  if (state_.cursorColumn == state_.leftMargin) return;
  --state_.cursorColumn;
  // Reached only left of the margin, from column 1: there is nothing before it to delete.
  if (state_.cursorColumn < 1) {
    state_.cursorColumn = 1;
    return;
  }
  deleteAtCursor();
}

void Editor::blankToEndOfLine() {
  for (int c = state_.cursorColumn; c <= LAST_COLUMN; ++c)
    pc_.console.setCell(state_.cursorRow, c, ' ', BLANK_ATTRIBUTE);
}

void Editor::copyRowToLineStore() {
  // Reads the row straight from the screen, where the newest text is, so no storeWindow is needed.
  pc_.memory.farMove(pc_.console.videoSegment(), rowOffset(state_.cursorRow), buffer_.segment(),
                     TextBuffer::lineOffset(LINE_STORE), SCREEN_ROW_BYTES);
}

void Editor::copyLineStoreToRow() {
  // Only the screen row changes; the buffer receives it with the next storeWindow.
  pc_.memory.farMove(buffer_.segment(), TextBuffer::lineOffset(LINE_STORE), pc_.console.videoSegment(),
                     rowOffset(state_.cursorRow), SCREEN_ROW_BYTES);
}

// ---------------------------------------------------------------- whole lines

void Editor::insertBlankLine() {
  storeWindow();
  // Downwards, so each line is copied before it is overwritten.
  for (int k = TEXT_LINES - 2; k >= state_.currentLine; --k) buffer_.copyLine(k, k + 1);
  buffer_.blankLine(state_.currentLine);
  showWindow();
}

void Editor::duplicateLine() {
  lineDown();
  insertBlankLine();
  // After the step down the original is one row above the cursor, also when lineDown had to
  // scroll.
  pc_.memory.farMove(pc_.console.videoSegment(), rowOffset(state_.cursorRow - 1), pc_.console.videoSegment(),
                     rowOffset(state_.cursorRow), SCREEN_ROW_BYTES);
}

void Editor::deleteCursorLine() {
  storeWindow();
  // Upwards in one move: the copy runs in ascending order, so each line is read before it is overwritten.
  const int lines = TEXT_LINES - 1 - state_.currentLine;
  if (lines > 0)
    pc_.memory.farMove(buffer_.segment(), TextBuffer::lineOffset(state_.currentLine + 1), buffer_.segment(),
                       TextBuffer::lineOffset(state_.currentLine),
                       static_cast<std::uint16_t>(lines * SCREEN_ROW_BYTES));
  buffer_.blankLine(TEXT_LINES - 1);
  showWindow();
}

// ---------------------------------------------------------------- help and clearing

void Editor::showHelp() {
  covering([this] {
    // The help page must already be stored in page 1. The editor's screen waits in page 0 and is
    // back before covering ends.
    pages_.savePage(SAVE_PAGE);
    pc_.console.showCursor(false);
    pages_.restorePage(HELP_PAGE);
    pc_.keyboard.wait();
    pages_.restorePage(SAVE_PAGE);
  });
}

void Editor::askAndClearText() {
  messages_.showMessage(msg::ASK_DELETE);
  // showMessage returns from a question only after Enter, so the answer is settled here.
  if (messages_.answerYes != 0) clearText();
}

// ------------------------------------------- keys carried out by other areas
// The records, text blocks and calculator plug in through hooks; a key whose
// area is not plugged in does nothing.

void Editor::addressScreen() {
  if (hooks.addressScreen) covering(hooks.addressScreen);
}
// Runs without covering: the window rows remain the live text, and the buffer's copy of them may
// be out of date when the hook starts.
void Editor::insertAddressLine() {
  if (hooks.insertAddressLine) hooks.insertAddressLine();
}
void Editor::articleSelection() {
  if (hooks.articleSelection) covering(hooks.articleSelection);
}
void Editor::insertAddressBlock() {
  if (hooks.insertAddressBlock) hooks.insertAddressBlock();
}
void Editor::insertBlock() {
  // The list after "#" draws over the window.
  if (hooks.insertBlock) covering(hooks.insertBlock);
}
void Editor::altKeyFunctions(std::uint8_t scan) {
  if (hooks.altKeyFunctions) hooks.altKeyFunctions(scan);
}

}  // namespace zpa
