/*
 * Keeps one fixed-length string from which the margins, the tab stops and the line drawn on the
 * screen are read. The margin commands change this string and the margins in the shared
 * EditorState together. Text from a file passes through setText and reaches the margins only when
 * applyRuler derives them, so loadStandardRuler needs a later applyRuler, while loadRuler calls it
 * itself. The file methods for the dialog report success through operationCompleted of the shared
 * FileDialogs.
 */
#include "editor/Ruler.h"

#include <algorithm>

#include "base/Messages.h"
#include "editor/TextFileFormat.h"
#include "editor/TextFiles.h"
#include "platform/DosError.h"

namespace zpa {

namespace {
constexpr std::uint8_t RULER_ATTRIBUTE = 7;
constexpr std::string_view STANDARD_RULER_FILE = "STANDARD.TAB";

// 1-based column of the first c in the ruler, or 0.
int findMark(const std::string& ruler, char c, int fromColumn = 1) {
  // With the cursor in column 80, nextTabStop searches from 81; the answer is then 0, as for a
  // missing mark.
  if (fromColumn > RULER_LENGTH) return 0;
  auto pos = ruler.find(c, static_cast<std::size_t>(std::max(fromColumn, 1) - 1));
  return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
}
}  // namespace

Ruler::Ruler(Machine& pc, MessageLine& messages, ErrorHandler& errors, FileDialogs& files, EditorState& state)
    : pc_(pc),
      messages_(messages),
      errors_(errors),
      files_(files),
      state_(state),
      ruler_(RULER_LENGTH, RULER_FILL) {}

void Ruler::setText(std::string_view ruler) {
  ruler_.assign(ruler.substr(0, RULER_LENGTH));
  ruler_.resize(RULER_LENGTH, RULER_FILL);
}

void Ruler::resetRuler() {
  ruler_.assign(RULER_LENGTH, RULER_FILL);
  state_.leftMargin = 1;
  state_.rightMargin = RULER_LENGTH;
  state_.warningColumn = RULER_LENGTH - 7;
}

// The first mark of each kind counts. "[" in column 5 gives left margin 6, and no "[" gives 0 + 1
// = 1. "]" in column 71 gives right margin 70 and warning column 63.
void Ruler::applyRuler() {
  // A ruler from elsewhere may carry "[" in column 80 or "]" in column 1; the
  // margins stay on the screen all the same.
  state_.leftMargin = std::min(findMark(ruler_, LEFT_MARK) + 1, RULER_LENGTH);
  int right = findMark(ruler_, RIGHT_MARK);
  state_.rightMargin = right == 0 ? RULER_LENGTH : std::max(right - 1, 1);
  state_.warningColumn = state_.rightMargin - 7;
  showRuler();
  if (state_.cursorColumn < state_.leftMargin) state_.cursorColumn = state_.leftMargin;
  if (state_.cursorColumn > state_.rightMargin) state_.cursorColumn = state_.rightMargin;
}

void Ruler::showRuler() {
  for (int c = 1; c <= RULER_LENGTH; ++c)
    pc_.console.setCell(RULER_ROW, c, static_cast<std::uint8_t>(ruler_[static_cast<std::size_t>(c - 1)]),
                        RULER_ATTRIBUTE);
}

void Ruler::nextTabStop() {
  int stop = findMark(ruler_, TAB_MARK, state_.cursorColumn + 1);
  // A stop beyond the right margin counts as none. With stops at 20 and 75 and right margin 70,
  // the cursor goes from 10 to 20, then to 70.
  state_.cursorColumn = (stop == 0 || stop > state_.rightMargin) ? state_.rightMargin : stop;
}

void Ruler::previousTabStop() {
  // findMark only searches forward, so p walks from the left margin to the last stop before the
  // cursor. With stops at 9 and 17 and the cursor at 17, p ends at 9.
  int p = state_.leftMargin;
  for (;;) {
    int stop = findMark(ruler_, TAB_MARK, p + 1);
    if (stop == 0 || stop >= state_.cursorColumn) break;
    p = stop;
  }
  state_.cursorColumn = p;
}

namespace {
void putMark(std::string& ruler, int column, char mark) {
  // Ignoring columns outside the ruler lets removeFirst pass on the 0 that findMark returns for a
  // missing mark.
  if (column >= 1 && column <= RULER_LENGTH) ruler[static_cast<std::size_t>(column - 1)] = mark;
}
void removeFirst(std::string& ruler, char mark) {
  putMark(ruler, findMark(ruler, mark), RULER_FILL);
}
}  // namespace

void Ruler::setRightMargin() {
  // The old mark must go first, since applyRuler reads only the first one. Cursor column 70 puts
  // "]" in 71, which reads back as margin 70; column 80 needs no mark, because a missing one means
  // 80.
  removeFirst(ruler_, RIGHT_MARK);
  state_.rightMargin = state_.cursorColumn;
  state_.warningColumn = state_.cursorColumn - 7;
  if (state_.cursorColumn < RULER_LENGTH) putMark(ruler_, state_.cursorColumn + 1, RIGHT_MARK);
  showRuler();
}

void Ruler::removeRightMargin() {
  removeFirst(ruler_, RIGHT_MARK);
  state_.rightMargin = RULER_LENGTH;
  state_.warningColumn = RULER_LENGTH - 7;
  showRuler();
}

void Ruler::setTabStop() {
  putMark(ruler_, state_.cursorColumn, TAB_MARK);
  showRuler();
}

void Ruler::clearMark() {
  // Only the string changes here: clearing a bracket leaves the margin in force until applyRuler
  // runs again.
  putMark(ruler_, state_.cursorColumn, RULER_FILL);
  showRuler();
}

void Ruler::setLeftMargin() {
  removeFirst(ruler_, LEFT_MARK);
  state_.leftMargin = state_.cursorColumn;
  // Column 1 has no room for a mark to its left and needs none, as applyRuler takes a missing "["
  // for margin 1.
  if (state_.cursorColumn > 1) putMark(ruler_, state_.cursorColumn - 1, LEFT_MARK);
  showRuler();
}

void Ruler::removeLeftMargin() {
  removeFirst(ruler_, LEFT_MARK);
  state_.leftMargin = 1;
  showRuler();
}

void Ruler::rulerCommand(std::uint8_t scan) {
  switch (scan) {
    case keys::SCAN_ALT_F5:
      setRightMargin();
      break;
    case keys::SCAN_ALT_F6:
      removeRightMargin();
      break;
    case keys::SCAN_ALT_F7:
      setTabStop();
      break;
    case keys::SCAN_ALT_F8:
      clearMark();
      break;
    case keys::SCAN_ALT_F9:
      setLeftMargin();
      break;
    case keys::SCAN_ALT_F10:
      removeLeftMargin();
      break;
    default:
      break;
  }
}

namespace {
// The first data item of a ruler file.
int readRulerItem(Disk& disk, std::string_view name, std::string& item) {
  int handle = 0;
  int code = disk.open(name, OpenMode::INPUT, handle);
  if (code != dos::OK) return code;
  code = ItemReader(disk, handle).readText(item);
  static_cast<void>(disk.close(handle));  // read only: its closing has nothing to fail
  return code;
}
}  // namespace

void Ruler::loadStandardRuler() {
  std::string item;
  int code = readRulerItem(pc_.disk, STANDARD_RULER_FILE, item);
  if (code != dos::OK) {
    errors_.errorHandler(code, Region::STANDARD_RULER_AT_START);
    return;
  }
  setText(item);
}

void Ruler::loadRuler(std::string_view baseName) {
  tabFileName = std::string(baseName) + ".TAB";
  std::string item;
  int code = readRulerItem(pc_.disk, tabFileName, item);
  // Leaving before setText keeps the previous ruler and margins in force.
  if (code != dos::OK) {
    errors_.errorHandler(code, Region::LOAD_RULER);
    files_.operationCompleted = 0;
    return;
  }
  setText(item);
  applyRuler();
  files_.operationCompleted = 1;
}

void Ruler::saveRuler(std::string_view baseName) {
  tabFileName = std::string(baseName) + ".TAB";
  // Stays 0 on every early return, a declined overwrite included; only a successful close sets it
  // to 1.
  files_.operationCompleted = 0;
  int handle = 0;
  if (!openReplacement(pc_, messages_, errors_, tabFileName, Region::SAVE_RULER, handle)) return;
  const std::string bytes = rulerLine(ruler_) + std::string(TEXT_END_BYTE);
  int code = pc_.disk.write(handle, bytes);
  if (code != dos::OK) {
    // Closing would put the incomplete file in place of the old one.
    pc_.disk.abandon(handle);
    errors_.errorHandler(code, Region::SAVE_RULER);
    return;
  }
  code = pc_.disk.close(handle);
  if (code != dos::OK) {
    errors_.errorHandler(code, Region::SAVE_RULER);
    return;
  }
  files_.operationCompleted = 1;
  messages_.showMessage(msg::FILE_SAVED);
}

void Ruler::deleteRuler(std::string_view baseName) {
  tabFileName = std::string(baseName) + ".TAB";
  files_.operationCompleted = 0;
  files_.askAndDeleteFile(tabFileName);
}

}  // namespace zpa
