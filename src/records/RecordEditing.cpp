// The record screen's commands that change records or look for them: new
// record, change, delete, standard values, search.

#include <algorithm>
#include <cmath>

#include "base/Messages.h"
#include "base/NumberPattern.h"
#include "codepage/Cp437.h"
#include "platform/DosError.h"
#include "records/RecordScreen.h"

namespace zpa {

namespace {
constexpr int SEARCH_ROW = 23;
constexpr int SEARCH_COLUMN = 15;
constexpr int SEARCH_LENGTH = 20;
}  // namespace

void RecordScreen::resumeAfterFunctionKeys() {
  do {
    mask_.resumeMask();
  } while (mask_.result == MASK_FUNCTION_KEY);
}

void RecordScreen::editShownValues() {
  mask_.firstField = 1;
  mask_.lastField = mask_.fieldCount;
  mask_.currentField = 1;
  resumeAfterFunctionKeys();
}

void RecordScreen::newRecord() {
  if (file.lastRecord >= MAX_RECORDS) {
    // Refused before anything is typed: the count cannot grow any more.
    messages_.showMessage(msg::NO_ROOM_FOR_FILE);
    return;
  }
  showModeTitle("Neuen Datensatz eingeben");
  const std::int16_t kept = file.currentRecord;
  file.currentRecord = STANDARD_RECORD;
  showRecord();
  file.currentRecord = static_cast<std::int16_t>(file.lastRecord + 1);
  showRecordNumber();
  mask_.editMask();
  if (mask_.result == MASK_FUNCTION_KEY) resumeAfterFunctionKeys();
  if (mask_.result == MASK_ESCAPE) {
    clearRecordDisplay();
    if (kind == RecordKind::ADDRESS) clearAddressLines();
    recordShown = 0;
    file.currentRecord = kept;
    return;
  }
  copyMaskToRecord();
  const int error = file.isOpen() ? file.append() : dos::BAD_FILE_NUMBER;
  if (error != dos::OK) {
    recoverFromFailedAppend(error);
    return;
  }
  afterShow();
  messages_.showMessage(msg::RECORD_SAVED);
}

void RecordScreen::recoverFromFailedAppend(int code) {
  errors_.errorHandler(code, Region::NEW_RECORD_DISK_FULL);
  // Nothing of the record is on the disk and the header still holds the old
  // number; the file is opened again to count from it.
  file.closeReadOnly();
  openError_ = file.open(kind, file.name());
  layoutNewFile();
  if (openError_ != dos::OK) report(openError_);
  // Counted as on opening the screen: a file that had to be made again gets
  // its header and standard record before anything is appended to it.
  countRecords();
  file.currentRecord = file.lastRecord;
  if (code == dos::DISK_FULL) messages_.showMessage(msg::DISK_FULL);
  if (kind == RecordKind::ADDRESS) clearAddressLines();
  recordShown = 0;
}

void RecordScreen::changeRecord() {
  if (file.currentRecord < FIRST_DATA_RECORD || recordShown == 0) {
    messages_.showMessage(msg::NO_RECORD);
    return;
  }
  showModeTitle("Datensatz verändern");
  editShownValues();
  if (mask_.result == MASK_ESCAPE) {
    --file.currentRecord;
    stepForward();
  } else {
    copyMaskToRecord();
    if (const int error = file.writeRecord(file.currentRecord); error != dos::OK) {
      // The record on the disk is the old one; show what it holds, and leave
      // the failure on the message line.
      showRecord();
      afterShow();
      report(error);
      return;
    }
    messages_.showMessage(msg::CHANGED_RECORD_SAVED);
  }
  afterShow();
}

void RecordScreen::deleteCurrentRecord() {
  if (file.currentRecord < FIRST_DATA_RECORD || recordShown == 0) {
    messages_.showMessage(msg::NO_RECORD);
    return;
  }
  messages_.showMessage(msg::ASK_DELETE);
  if (messages_.answerYes == 0) return;
  if (const int error = file.deleteRecord(file.currentRecord); error != dos::OK) {
    // Nothing was deleted: the record stays on the screen.
    showRecord();
    afterShow();
    report(error);
    return;
  }
  if (kind == RecordKind::ADDRESS) clearAddressLines();
  recordShown = 0;
  clearRecordDisplay();
  messages_.showMessage(msg::RECORD_DELETED);
}

void RecordScreen::editStandardValues() {
  showModeTitle("Standardwerte eingeben");
  if (kind == RecordKind::ADDRESS) clearAddressLines();
  recordShown = 0;
  const std::int16_t kept = file.currentRecord;
  file.currentRecord = STANDARD_RECORD;
  showRecord();
  editShownValues();
  if (mask_.result == MASK_ESCAPE) {
    showRecord();
  } else {
    copyMaskToRecord();
    if (const int error = file.isOpen() ? file.writeRecord(STANDARD_RECORD) : dos::BAD_FILE_NUMBER;
        error != dos::OK) {
      report(error);
      showRecord();
    } else {
      messages_.showMessage(msg::STANDARD_VALUES_SAVED);
    }
  }
  file.currentRecord = kept;
}

void RecordScreen::searchRecords() {
  Console& console = pc_.console;
  showModeTitle("Datensatz suchen");
  console.color(7, 0);
  printAt(SEARCH_ROW, 1, "Suchen nach : " + searchTerm);
  const FieldDescriptor field{SEARCH_ROW, SEARCH_COLUMN, SEARCH_LENGTH, fieldFlags(FREE_TEXT)};
  for (;;) {
    fields_.editField(field);
    if (fields_.fieldExit == EXIT_ESCAPE) return;
    if (fields_.fieldExit == EXIT_NEXT) break;
  }
  if (fields_.fieldText.empty()) return;
  searchTerm = fields_.fieldText;
  if (searchCommand()) return;
  searchText();
}

bool RecordScreen::searchCommand() {
  if (searchTerm.size() < 2 || searchTerm[0] != '#') return false;
  if (searchTerm[1] == 'a') {
    file.currentRecord = STANDARD_RECORD;
    stepForward();
    return true;
  }
  if (searchTerm[1] == 'e') {
    // Not below the standard values, even in an empty file.
    file.currentRecord =
        std::max<std::int16_t>(static_cast<std::int16_t>(file.lastRecord - 1), STANDARD_RECORD);
    stepForward();
    return true;
  }
  const double n = std::round(leadingNumber(std::string_view(searchTerm).substr(1), PlusSign::ALLOWED));
  if (n < -32768 || n > 32767) {
    messages_.showMessage(msg::OUT_OF_RANGE);
    return true;
  }
  if (n == 0) return false;
  const int number = static_cast<int>(n);
  if (number + 1 > file.lastRecord) {
    file.currentRecord = file.lastRecord;
    stepForward();
  } else if (number < 0) {
    file.currentRecord = FIRST_DATA_RECORD;
    stepBackward();
  } else {
    file.currentRecord = static_cast<std::int16_t>(number + 1);
    stepForward();
  }
  return true;
}

void RecordScreen::searchText() {
  const std::int16_t last = file.lastRecord;
  for (int n = FIRST_DATA_RECORD; n <= last && file.isOpen(); ++n) {
    bool escape = false;
    while (const auto key = pc_.keyboard.poll()) {
      if (*key == Key::character(keys::ESC)) escape = true;
    }
    if (escape) return;
    if (const int error = file.readRecord(static_cast<std::int16_t>(n)); error != dos::OK) {
      report(error);
      return;
    }
    if (file.headerView().find(searchTerm) == std::string::npos) continue;
    file.currentRecord = static_cast<std::int16_t>(n);
    showRecord();
    afterShow();
    messages_.showMessage(msg::ASK_SEARCH_ON);
    if (messages_.answerYes == 0) return;
  }
  messages_.setFreeText(cp437("Ich habe den Suchbegriff nicht (mehr) gefunden."));
  messages_.showMessage(msg::FREE_TEXT);
}

}  // namespace zpa
