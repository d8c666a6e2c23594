#include "editor/RecordInsertion.h"

#include <string>

#include "base/Messages.h"

namespace zpa {

namespace {
constexpr int SAVE_PAGE = 0;
constexpr int ROOM_LINES = 7;  // the window shrinks by seven rows for the selection
constexpr int SELECTION_HEIGHT = 11;
constexpr int EDITING_HEIGHT = 18;
constexpr int FIRST_SELECTION_ROW = 14;
constexpr int LAST_SELECTION_ROW = 19;
constexpr int BLOCK_INDENT = 3;  // address lines 1-4 stand three columns right of the cursor

bool hasNonBlank(std::string_view text) {
  return text.find_first_not_of(' ') != std::string_view::npos;
}
}  // namespace

RecordInsertion::RecordInsertion(const RecordInsertionContext& c)
    : pc_(c.pc),
      messages_(c.messages),
      menuBar_(c.menuBar),
      pages_(c.pages),
      records_(c.records),
      editor_(c.editor),
      window_(c.window),
      state_(c.state),
      buffer_(c.buffer),
      selection_(ArticleSelectionContext{
          c, c.records, c.currentFiles,
          TextCursor{[this](int column, std::string_view text) { writeAtCursor(column, text); },
                     [this] { editor_.lineDown(); }}}) {}

void RecordInsertion::connect(EditorHooks& hooks) {
  hooks.addressScreen = [this] { addressScreen(); };
  hooks.insertAddressLine = [this] { insertAddressLine(); };
  hooks.articleSelection = [this] { articleSelection(); };
  hooks.insertAddressBlock = [this] { insertAddressBlock(); };
}

void RecordInsertion::writeAtCursor(int column, std::string_view cp437Text) {
  Console& console = pc_.console;
  for (std::size_t i = 0; i < cp437Text.size(); ++i) {
    const int c = column + static_cast<int>(i);
    if (c < 1) continue;
    if (c > TEXT_COLUMNS) break;
    const auto ch = static_cast<std::uint8_t>(cp437Text[i]);
    console.setCell(state_.cursorRow, c, ch, BLANK_ATTRIBUTE);
    // The buffer line gets the same cells: while a screen of its own covers
    // the window the buffer is what an emergency save writes.
    buffer_.setChar(state_.currentLine, c, ch);
    const auto attributeOffset = TextBuffer::lineOffset(state_.currentLine) + 2 * (c - 1) + 1;
    buffer_.memory().setByte(buffer_.segment(), static_cast<std::uint16_t>(attributeOffset), BLANK_ATTRIBUTE);
  }
}

void RecordInsertion::addressScreen() {
  pages_.savePage(SAVE_PAGE);
  records_.maintainRecords(RecordKind::ADDRESS);
  pages_.restorePage(SAVE_PAGE);
  // The screen's fields leave the normal cursor; insert mode stays as it was.
  const CursorShape& shape = state_.insertMode != 0 ? pages_.insertCursor : pages_.normalCursor;
  pc_.console.setCursorShape(shape.start, shape.end);
}

bool RecordInsertion::addressFits() {
  if (records_.addressLinesValid == 0) {
    messages_.showMessage(msg::NO_RECORD);
    return false;
  }
  if (state_.cursorColumn > LAST_ADDRESS_COLUMN) {
    messages_.showMessage(msg::ADDRESS_TOO_FAR_RIGHT);
    return false;
  }
  return true;
}

void RecordInsertion::insertAddressLine() {
  if (!addressFits()) return;
  writeAtCursor(state_.cursorColumn, records_.addressLines[0]);
  editor_.lineDown();
}

void RecordInsertion::insertAddressBlock() {
  if (!addressFits()) return;
  const auto& lines = records_.addressLines;
  const int column = state_.cursorColumn + BLOCK_INDENT;
  writeAtCursor(column, lines[1]);
  editor_.lineDown();
  writeAtCursor(column, lines[2]);
  editor_.lineDown();
  if (hasNonBlank(lines[3])) {
    writeAtCursor(column, lines[3]);
    editor_.lineDown();
  }
  writeAtCursor(column, lines[4]);
  editor_.lineDown();
  editor_.lineDown();  // one line between street and town, left as it is
  // Under the others by its postcode: country code and blank stand left of it.
  writeAtCursor(state_.cursorColumn, lines[5]);
  editor_.lineDown();
}

void RecordInsertion::articleSelection() {
  // At most row 12 afterwards; at the end of the text the cursor goes up.
  for (int i = 0; i < ROOM_LINES; ++i) editor_.lineDown();
  for (int i = 0; i < ROOM_LINES; ++i) editor_.lineUp();
  editor_.storeWindow();
  window_.height = SELECTION_HEIGHT;
  editor_.setWindowGeometry();
  Console& console = pc_.console;
  for (int row = FIRST_SELECTION_ROW; row <= LAST_SELECTION_ROW; ++row)
    for (int column = 1; column <= TEXT_COLUMNS; ++column) console.setCell(row, column, ' ', BLANK_ATTRIBUTE);

  selection_.selectArticles();

  editor_.storeWindow();
  window_.height = EDITING_HEIGHT;
  editor_.setWindowGeometry();
  // The small window may have scrolled further than the full one can: keep
  // the cursor on its text line.
  if (state_.topLine > window_.highestTopLine) {
    state_.cursorRow += state_.topLine - window_.highestTopLine;
    state_.topLine = window_.highestTopLine;
  }
  editor_.showWindow();
  console.color(7, 0);
  menuBar_.clearBottomRows();
  editor_.drawEditorHeader();
}

}  // namespace zpa
