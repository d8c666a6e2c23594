/*
 * Lets the user type or pick a file name, and checks files before they are written or deleted.
 * askFileName edits a name on row 25 and on F9 calls pickFromFileList, which saves the screen
 * page, draws the directory over it and reads the chosen name back from the screen cells. The
 * result passes between the two through the picked strings, where an empty padded name means Esc
 * and NO_FILES means that no list could be shown. Disk calls return DOS codes; failures go to
 * errorHandler with the region they arose in, and askFileName takes its message number from there.
 */
#include "dialog/FileDialogs.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/Messages.h"
#include "base/Text.h"
#include "codepage/Cp437.h"
#include "platform/DosError.h"
#include "platform/Key.h"

namespace zpa {

namespace {

constexpr int LIST_PAGE = 2;
constexpr int SLOTS = 6;
// Twelve cells for an entry and one blank as a gap; six slots end at column 77, inside an
// 80-column row.
constexpr int SLOT_WIDTH = 13;
constexpr int ENTRY_WIDTH = 12;
constexpr int LIST_ROWS = 24;  // row 25 holds the legend
constexpr int ENTRIES_PER_SCREEN = SLOTS * LIST_ROWS;
constexpr std::uint8_t ENTRY_HIGHLIGHT = 112;
constexpr std::uint8_t ENTRY_NORMAL = 7;

constexpr int NAME_ROW = 25;
constexpr int NAME_COLUMN = 12;
constexpr int NAME_LENGTH = 8;
// Wildcards are dealt with in askFileName itself: they narrow the list on F9 and are refused when
// the name is confirmed.
constexpr std::int16_t NAME_FLAGS = fieldFlags(FILE_PATTERN, MANDATORY | UPPER_CASE);
constexpr int DIRECTORY_KEY = 9;

// Slots count from 1: slot 1 starts at column 1, slot 2 at 14, slot 6 at 66.
int slotColumn(int slot) {
  return SLOT_WIDTH * slot - 12;
}

bool hasWildcard(std::string_view text) {
  return text.find_first_of("?*") != std::string_view::npos;
}

bool isNameCharacter(char c) {
  return isFileNameCharacter(static_cast<std::uint8_t>(c));
}

// A stored name as the list shows it: "NAME    .EXT", 12 characters, in capitals
// as DOS lists them. Names that no 8.3 name field could take are left out.
std::optional<std::string> listEntry(std::string_view stored) {
  std::string name(stored);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  // The split is at the first point. ".profile" has an empty base and is left out, as is a base of
  // more than eight characters; a name without a point is kept with an empty extension.
  const auto point = name.find('.');
  const std::string base = name.substr(0, point);
  const std::string extension = point == std::string::npos ? std::string() : name.substr(point + 1);
  if (base.empty() || base.size() > 8 || extension.size() > 3) return std::nullopt;
  if (!std::all_of(base.begin(), base.end(), isNameCharacter) ||
      !std::all_of(extension.begin(), extension.end(), isNameCharacter)) {
    return std::nullopt;
  }
  // The fixed columns are what the picker relies on when it reads a name back: "BRIEF.TXT" becomes
  // "BRIEF   .TXT", and "LIES" gets a blank where the point would stand.
  std::string entry = base;
  entry.resize(8, ' ');
  entry.push_back(extension.empty() ? ' ' : '.');
  entry += extension;
  entry.resize(ENTRY_WIDTH, ' ');
  return entry;
}

}  // namespace

void FileDialogs::pickFromFileList(std::string_view pattern) {
  Console& console = pc_.console;
  pages_.savePage(LIST_PAGE);
  console.showCursor(false);
  console.color(7, 0);
  console.clearScreen();
  // Cleared before anything can fail or be cancelled, so an old choice is not taken for a new one.
  pickedNamePadded.clear();
  pickedName.clear();
  pickedFile.clear();

  std::vector<std::string> names;
  int code = pc_.disk.list(pattern, names);
  std::vector<std::string> entries;
  for (const auto& name : names) {
    if (auto entry = listEntry(name)) entries.push_back(*entry);
  }
  // A directory whose names were all left out counts as having no match. Past this test there is
  // at least one entry, which the highlight and the row arithmetic need.
  if (code == dos::OK && entries.empty()) code = dos::FILE_NOT_FOUND;
  if (code != dos::OK) {
    errors_.errorHandler(code, Region::FILE_LIST);
    pickedNamePadded = std::string(NO_FILES);
    pages_.restorePage(LIST_PAGE);
    return;
  }

  // More names than rows 1-24 hold are shown a screen at a time (PgDn, PgUp).
  const int total = static_cast<int>(entries.size());
  // Rounded up: 144 names make one screen, 145 make two.
  const int screens = (total + ENTRIES_PER_SCREEN - 1) / ENTRIES_PER_SCREEN;
  int screen = 0;
  int entriesHere = 0;
  int lastRow = 1;
  int entriesInLastRow = 1;
  int row = 1;
  int slot = 1;

  // Besides drawing, this sets the entry counts that the arrow keys check and puts the highlight
  // back on the first entry, so it has to run after each change of screen.
  const auto draw = [&] {
    console.color(7, 0);
    console.clearScreen();
    const int from = screen * ENTRIES_PER_SCREEN;
    entriesHere = std::min(ENTRIES_PER_SCREEN, total - from);
    for (int i = 0; i < entriesHere; ++i) {
      // Entries run across, then down: i = 7 stands in row 2, slot 2.
      console.locate(1 + i / SLOTS, slotColumn(1 + i % SLOTS));
      console.print(entries[static_cast<std::size_t>(from) + static_cast<std::size_t>(i)]);
    }
    console.color(15, 0);
    console.locate(25, 1);
    console.print(cp437("Auswählen mit Pfeiltasten und Bestätigen mit <ENTER>"));
    if (screens > 1) {
      console.color(7, 0);
      console.locate(25, 53);
      // Cut to nine cells, columns 53 to 61, so that it stays clear of the Esc label at 62; "Seite
      // 1/2" just fits.
      console.print(
          cp437("Seite " + std::to_string(screen + 1) + "/" + std::to_string(screens)).substr(0, 9));
    }
    console.color(0, 7);
    console.locate(25, 62);
    console.print(cp437(" <ESC> "));
    console.color(7, 0);
    console.print(cp437(" Abbrechen"));
    // With 20 entries the last row is (20 + 5) / 6 = 4, and it holds 20 - 18 = 2 of them.
    lastRow = (entriesHere + SLOTS - 1) / SLOTS;
    entriesInLastRow = entriesHere - (lastRow - 1) * SLOTS;
    row = 1;
    slot = 1;
  };
  // Changes attributes only; the characters must stay intact because Enter reads the name from
  // them.
  const auto paint = [&](std::uint8_t attribute) {
    const int from = slotColumn(slot);
    for (int c = from; c < from + ENTRY_WIDTH; ++c) console.setAttrAt(row, c, attribute);
  };
  const auto isLastEntry = [&] { return row == lastRow && slot == entriesInLastRow; };

  draw();
  for (;;) {
    paint(ENTRY_HIGHLIGHT);
    const Key key = pc_.keyboard.wait();
    // The highlight goes before the key is acted on, while row and slot still point at the entry
    // that carries it.
    paint(ENTRY_NORMAL);
    const bool right = key == Key::character(keys::TAB) || key == Key::extended(keys::SCAN_RIGHT);
    const bool left = key == Key::character(keys::BACKSPACE) || key == Key::extended(keys::SCAN_LEFT) ||
                      key == Key::extended(keys::SCAN_SHIFT_TAB);
    if (right) {
      // Right and left stop at the ends of a row; moving on to the next row is left to the space
      // bar.
      if (slot != SLOTS && !isLastEntry()) ++slot;
    } else if (left) {
      if (slot != 1) --slot;
    } else if (key == Key::extended(keys::SCAN_UP)) {
      if (row != 1) --row;
    } else if (key == Key::extended(keys::SCAN_DOWN)) {
      // Down is ignored when the short last row has no entry under this slot: with 20 entries,
      // slot 3 of row 3 stays where it is.
      if (row != lastRow && !(row == lastRow - 1 && slot > entriesInLastRow)) ++row;
    } else if (key == Key::character(keys::SPACE)) {
      // The space bar goes through the entries in reading order and wraps to the first one of the
      // same screen. The last entry is tested before the last slot, since a full last row would
      // otherwise lead to a row without entries.
      if (isLastEntry()) {
        row = 1;
        slot = 1;
      } else if (slot == SLOTS) {
        ++row;
        slot = 1;
      } else {
        ++slot;
      }
    } else if (key == Key::extended(keys::SCAN_PGDN)) {
      if (screen + 1 < screens) {
        ++screen;
        draw();
      }
    } else if (key == Key::extended(keys::SCAN_PGUP)) {
      if (screen > 0) {
        --screen;
        draw();
      }
    } else if (key == Key::character(keys::ENTER)) {
      const int s = slotColumn(slot);
      std::string padded;
      std::string extension;
      // Eight cells of base name, then four of point and extension. "BRIEF   .TXT" gives "BRIEF
      // " padded, "BRIEF" as the name and "BRIEF.TXT" as the file; without an extension the four
      // blanks are trimmed off again.
      for (int c = s; c <= s + 7; ++c) padded.push_back(static_cast<char>(console.charAt(row, c)));
      for (int c = s + 8; c <= s + 11; ++c) extension.push_back(static_cast<char>(console.charAt(row, c)));
      pickedNamePadded = padded;
      pickedName = withoutTrailingBlanks(padded);
      pickedFile = withoutTrailingBlanks(pickedName + extension);
      break;
    } else if (key == Key::character(keys::ESC)) {
      break;
    }
  }
  pages_.restorePage(LIST_PAGE);
}

FileNameAnswer FileDialogs::askFileName(std::string_view extension, std::string_view defaultName) {
  Console& console = pc_.console;
  const auto writeAt = [&console](int column, int foreground, int background, std::string_view utf8) {
    console.color(foreground, background);
    console.locate(NAME_ROW, column);
    console.print(cp437(utf8));
  };
  writeAt(1, 7, 0, "Dateiname:");
  writeAt(28, 0, 7, " <F9> ");
  writeAt(35, 7, 0, "Verzeichnis zur Auswahl");
  writeAt(62, 0, 7, " <ESC> ");
  writeAt(70, 7, 0, "Abbrechen");

  std::string start;
  // Only a default with a point fills the field: "BRIEF.TXT" starts it with "BRIEF". The base is
  // cut to the eight cells of the field.
  if (const auto point = defaultName.find('.'); point != std::string_view::npos) {
    start = std::string(defaultName.substr(0, std::min<std::size_t>(point, NAME_LENGTH)));
  }
  start.resize(NAME_LENGTH, ' ');
  // The field editor takes its starting text from the screen, so the name is printed before the
  // first edit, padded to cover whatever stood there.
  console.color(7, 0);
  console.locate(NAME_ROW, NAME_COLUMN);
  console.print(start);

  const FieldDescriptor field{NAME_ROW, NAME_COLUMN, NAME_LENGTH, NAME_FLAGS};
  for (;;) {
    fields_.editField(field);
    if (fields_.fieldExit == EXIT_ESCAPE) return {"", true};
    if (fields_.fieldExit == EXIT_NEXT) {
      // A pattern is no name to save or load under; the text stays on the screen and editing goes
      // on with it.
      if (hasWildcard(fields_.fieldText)) {
        messages_.showMessage(msg::WILDCARD_IN_NAME);
        continue;
      }
      return {withoutTrailingBlanks(fields_.fieldText), false};
    }
    // Any other exit, other function keys included, simply opens the field again.
    if (fields_.fieldExit != EXIT_FUNCTION_KEY || fields_.functionKeyNumber != DIRECTORY_KEY) continue;

    const std::string entered = withoutTrailingBlanks(fields_.fieldText);
    // With ".TXT", a typed "BR*" lists "BR*.TXT", while "BRIEF" has no wildcard and lists "*.TXT".
    const std::string pattern = (hasWildcard(entered) ? entered : std::string("*")) + std::string(extension);
    pickFromFileList(pattern);
    // Esc in the list leads back to the name field, not out of the dialog.
    if (pickedNamePadded.empty()) continue;
    if (pickedNamePadded == NO_FILES) {
      // Without a list the dialog ends as cancelled. A plain "not found" gets the message about no
      // such files; other reasons keep the number the error handler set.
      messages_.showMessage(errors_.messageNumber == msg::FILE_NOT_FOUND ? msg::NO_SUCH_FILES
                                                                         : errors_.messageNumber);
      return {"", true};
    }
    console.color(7, 0);
    console.locate(NAME_ROW, NAME_COLUMN);
    // The padded form overwrites all eight cells, so nothing of a longer typed name remains.
    console.print(pickedNamePadded);
    return {pickedName, false};
  }
}

bool FileDialogs::prepareOutputFile(std::string_view fileName) {
  int handle = 0;
  int code = dos::OK;
  if (const int lookup = pc_.disk.exists(fileName); lookup == dos::OK) {
    messages_.showMessage(msg::ASK_OVERWRITE);
    if (messages_.answerYes != 1) return false;
    // The file is not emptied here: the save writes a replacement and puts it in
    // place only when complete, so a failed save keeps the old text. Opening a
    // replacement and throwing it away tests that the disk would take it
    // (write protection, a file held open, a directory we may not write).
    code = pc_.disk.open(fileName, OpenMode::REPLACE, handle);
    if (code == dos::OK) pc_.disk.abandon(handle);
  } else if (lookup != dos::FILE_NOT_FOUND && lookup != dos::BAD_FILE_NAME) {
    // A directory that cannot be read says nothing of the file: taking the
    // name for a free one would replace a file without the question.
    errors_.errorHandler(lookup, Region::CREATE_OUTPUT_FILE);
    return false;
  } else {
    errors_.errorHandler(lookup, Region::OUTPUT_EXISTENCE_TEST);
    // A missing file is created empty, as the callers expect.
    code = pc_.disk.open(fileName, OpenMode::APPEND, handle);
    // The file counts as created only when closing it succeeds too; a failed close is reported
    // like a failed open.
    if (code == dos::OK) code = pc_.disk.close(handle);
  }
  if (code != dos::OK) {
    errors_.errorHandler(code, Region::CREATE_OUTPUT_FILE);
    return false;
  }
  return true;
}

// True only on a clear OK. Other codes, not just that of a missing file, go to the error handler
// and count as absent.
bool FileDialogs::fileExists(std::string_view fileName) {
  const int code = pc_.disk.exists(fileName);
  if (code == dos::OK) return true;
  errors_.errorHandler(code, Region::FILE_EXISTS);
  return false;
}

void FileDialogs::askAndDeleteFile(std::string_view fileName) {
  // Reset first, so that each early return below leaves it at 0.
  operationCompleted = 0;
  messages_.showMessage(msg::ASK_DELETE);
  if (messages_.answerYes != 1) return;
  if (!fileExists(fileName)) return;
  const int code = pc_.disk.remove(fileName);
  // A file that is held open gets a message of its own instead of going through the error handler.
  if (code == dos::FILE_ALREADY_OPEN) {
    messages_.showMessage(msg::MAY_NOT_DELETE);
    return;
  }
  if (code != dos::OK) {
    errors_.errorHandler(code, Region::DELETE_DATA_FILE);
    return;
  }
  operationCompleted = 1;
  messages_.showMessage(msg::FILE_DELETED);
}

}  // namespace zpa
