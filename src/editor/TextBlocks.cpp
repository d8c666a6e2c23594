#include "editor/TextBlocks.h"

#include <algorithm>
#include <string_view>

#include "base/Messages.h"
#include "base/Text.h"
#include "codepage/Cp437.h"
#include "dialog/MaskDefinitions.h"
#include "platform/DosError.h"

namespace zpa {

namespace {
constexpr int SAVE_PAGE = 0;
constexpr std::uint8_t TEXT_ATTRIBUTE = 7;
constexpr std::uint8_t BLANK = ' ';

constexpr int ITEM_LOAD_FILE = 1;
constexpr int ITEM_LIST = 2;
constexpr int ITEM_MAINTENANCE = 3;

constexpr int NAME_LENGTH = 5;
constexpr int TEXT_COLUMN = 8;  // of the list
constexpr int LIST_FIRST_ROW = 5;
constexpr int LIST_LAST_ROW = 19;
constexpr int BLOCKS_PER_PAGE = 14;
constexpr int FILE_NAME_ROW = 25;
constexpr int FILE_NAME_LAST_COLUMN = 61;

void writeAt(Console& console, int row, int column, std::string_view cp437Text) {
  console.locate(row, column);
  console.print(cp437Text);
}

void blankRow(Console& console, int row) {
  writeAt(console, row, 1, std::string(SCREEN_COLUMNS, ' '));
}

}  // namespace

// ---------------------------------------------------------------- loading

void TextBlocks::loadStandardTextBlocks() {
  tbsFileName() = context_.configuration.standardTextBlockFile;
  loadBlocks();
}

void TextBlocks::loadBlocks() {
  RecordFile file(context_.pc.disk);
  // Opening makes a missing file empty; it then has no header and counts as
  // a file without blocks.
  int error = file.open(RecordKind::TEXT_BLOCK, tbsFileName());
  if (error == dos::JOURNAL_SET_ASIDE) {
    // Said, and the blocks are loaded all the same: the file itself is open.
    context_.errors.errorHandler(error, Region::LOAD_TEXT_BLOCKS);
    error = dos::OK;
  }
  if (error == dos::OK) error = file.readHeader();
  if (error != dos::OK) {
    file.closeReadOnly();
    context_.errors.errorHandler(error, Region::LOAD_TEXT_BLOCKS);
    return;
  }
  // A damaged header may count more records than the file holds; what lies
  // past the end would read as zero bytes, so only records on the disk count.
  const long held = (file.fileLength() + TextBlockRecord::LENGTH - 1) / TextBlockRecord::LENGTH;
  const long lastRecord = std::min<long>(file.lastRecord, held);
  if (lastRecord <= STANDARD_RECORD) {
    context_.messages.showMessage(msg::FILE_EMPTY);
    file.closeReadOnly();
    return;
  }

  context_.messages.showMessage(msg::LOADING_BLOCK_FILE);
  const int count = static_cast<int>(std::min<long>(lastRecord - STANDARD_RECORD, MAX_BLOCKS));
  // Read into a new table: a failure halfway keeps the blocks loaded before.
  std::array<std::string, MAX_BLOCKS> names{};
  std::array<std::string, MAX_BLOCKS> texts{};
  for (int i = 0; i < count; ++i) {
    error = file.readRecord(static_cast<std::int16_t>(FIRST_DATA_RECORD + i));
    if (error != dos::OK) {
      file.closeReadOnly();
      context_.errors.errorHandler(error, Region::LOAD_TEXT_BLOCKS);
      return;
    }
    names[static_cast<std::size_t>(i)] = withoutTrailingBlanks(file.fields[TextBlockRecord::NAME]);
    texts[static_cast<std::size_t>(i)] = withoutTrailingBlanks(file.fields[TextBlockRecord::TEXT]);
  }
  names_ = std::move(names);
  texts_ = std::move(texts);
  blockCount_ = count;

  context_.messages.showMessage(lastRecord > STANDARD_RECORD + MAX_BLOCKS ? msg::TOO_MANY_BLOCKS
                                                                          : msg::FILE_LOADED);
  // Only read: the header is not written back.
  file.closeReadOnly();
}

// ---------------------------------------------------------------- the list

void TextBlocks::showBlockList() {
  if (blockCount_ == 0) {
    context_.messages.showMessage(msg::NO_BLOCK_FILE_LOADED);
    return;
  }
  Console& console = context_.pc.console;
  context_.pages.savePage(SAVE_PAGE);
  console.showCursor(false);

  const std::string rule(17, static_cast<char>(205));
  console.color(0, 7);
  writeAt(console, 1, 1, rule + cp437("  Liste der zur Zeit geladenen Textbausteine  ") + rule);
  console.color(7, 0);
  for (int row = 2; row <= 4; ++row) blankRow(console, row);
  writeAt(console, 3, 1, "Name");
  writeAt(console, 3, TEXT_COLUMN, "Textbaustein");
  writeAt(console, 4, 1, std::string(SCREEN_COLUMNS, static_cast<char>(196)));

  int first = 1;
  for (;;) {
    const int last = std::min(first + BLOCKS_PER_PAGE - 1, blockCount_);
    showListPage(first, last);
    context_.messages.showMessage(blockCount_ > last ? msg::LIST_GOES_ON : msg::LIST_DONE);
    // The message gives the cursor back; the list has none.
    console.showCursor(false);
    const Key key = context_.pc.keyboard.wait();
    if (key == Key::character(keys::ESC)) break;
    if (key == Key::character('z')) {
      first -= BLOCKS_PER_PAGE;
      if (first < 1) {
        first = 1;
        if (context_.configuration.beepOnMessage == 1) context_.pc.speaker.beep();
      }
      continue;
    }
    if (last == blockCount_) break;
    first = last + 1;
  }

  context_.pages.restorePage(SAVE_PAGE);
  context_.files.operationCompleted = 1;
}

void TextBlocks::showListPage(int first, int last) {
  Console& console = context_.pc.console;
  console.color(7, 0);
  for (int row = LIST_FIRST_ROW; row <= LIST_LAST_ROW; ++row) blankRow(console, row);
  for (int i = first; i <= last; ++i) {
    const int row = LIST_FIRST_ROW + i - first;
    writeAt(console, row, 1, blockName(i));
    writeAt(console, row, TEXT_COLUMN, blockText(i));
  }
}

// ---------------------------------------------------------------- F10 in the editor

int TextBlocks::findBlock(const std::string& name) const {
  // Nothing typed before the cursor names no block, not even a blank-named one.
  if (name.empty()) return 0;
  for (int i = 1; i <= blockCount_; ++i)
    if (blockName(i) == name) return i;
  return 0;
}

void TextBlocks::insertBlock() {
  Console& console = context_.pc.console;
  EditorState& state = context_.state;
  if (blockCount_ == 0) {
    context_.messages.showMessage(msg::NO_BLOCK_FILE_LOADED);
    return;
  }
  const int row = state.cursorRow;
  const int column = state.cursorColumn;
  if (column <= 1) {
    context_.messages.showMessage(msg::UNKNOWN_BLOCK_NAME);
    return;
  }
  if (console.charAt(row, column - 1) == '#') {
    showBlockList();
    state.cursorColumn = column - 1;
    console.setCell(row, column - 1, BLANK, TEXT_ATTRIBUTE);
    return;
  }

  // The name: up to five characters left of the cursor, after the nearest blank.
  const int lowest = std::max(1, column - NAME_LENGTH);
  int start = lowest;
  for (int c = column - 1; c >= lowest; --c) {
    if (console.charAt(row, c) == BLANK) {
      start = c + 1;
      break;
    }
  }
  std::string name;
  for (int c = start; c < column; ++c) name.push_back(static_cast<char>(console.charAt(row, c)));

  const int block = findBlock(name);
  if (block == 0) {
    context_.messages.showMessage(msg::UNKNOWN_BLOCK_NAME);
    return;
  }
  const std::string& text = blockText(block);
  const int length = static_cast<int>(text.size());
  if (start + length > SCREEN_COLUMNS + 1) {
    context_.messages.showMessage(msg::BLOCK_DOES_NOT_FIT);
    return;
  }
  for (int i = 0; i < length; ++i)
    console.setCell(row, start + i, static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)]),
                    TEXT_ATTRIBUTE);

  // One blank column after the text; at or past the right margin the next line.
  state.cursorColumn = start + length + 1;
  if (state.cursorColumn >= state.rightMargin || state.cursorColumn > SCREEN_COLUMNS) {
    state.cursorColumn = state.leftMargin;
    context_.editor.lineDown();
  }
}

// ---------------------------------------------------------------- the text-block menu

void TextBlocks::textBlockMenu() {
  Console& console = context_.pc.console;
  for (;;) {
    console.color(7, 0);
    // Written again each time: it also takes the highlight off an item chosen before.
    writeAt(console, 24, 1, "T B S    : Datei laden   Liste   TBS-Verwaltung");
    const int item = context_.menuBar.selectMenuItem(masks::TEXT_BLOCK_MENU);
    if (item == 0) return;
    context_.files.operationCompleted = 0;
    switch (item) {
      case ITEM_LOAD_FILE:
        loadAnotherFile();
        break;
      case ITEM_LIST:
        showBlockList();
        break;
      case ITEM_MAINTENANCE:
        maintainBlocks();
        break;
      default:
        break;
    }
    if (context_.files.operationCompleted != 0) return;
  }
}

void TextBlocks::loadAnotherFile() {
  std::string tried = tbsFileName();
  for (;;) {
    const FileNameAnswer answer = context_.files.askFileName(".TBS", tried);
    if (answer.cancelled) {
      Console& console = context_.pc.console;
      console.color(7, 0);
      writeAt(console, FILE_NAME_ROW, 1, std::string(FILE_NAME_LAST_COLUMN, ' '));
      return;
    }
    tried = answer.baseName + ".TBS";
    // A name that is not there is offered again; it becomes the current file
    // only when it exists, so a cancelled dialog keeps the file loaded before.
    if (!context_.files.fileExists(tried)) continue;
    tbsFileName() = tried;
    loadBlocks();
    context_.files.operationCompleted = 1;
    return;
  }
}

void TextBlocks::maintainBlocks() {
  if (!maintainTextBlocks) return;
  Console& console = context_.pc.console;
  context_.pages.savePage(SAVE_PAGE);
  console.color(7, 0);
  console.clearScreen();
  maintainTextBlocks();
  context_.pages.restorePage(SAVE_PAGE);
  // The memory follows the file as the maintenance left it.
  loadBlocks();
  context_.files.operationCompleted = 1;
}

}  // namespace zpa
