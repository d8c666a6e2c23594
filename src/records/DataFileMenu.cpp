// F5 on the record screens: change to another data file of the open kind,
// create one, or delete one.

#include "base/Messages.h"
#include "codepage/Cp437.h"
#include "dialog/MaskDefinitions.h"
#include "platform/DosError.h"
#include "records/RecordScreen.h"

namespace zpa {

namespace {
constexpr int CHANGE = 1;
constexpr int CREATE = 2;
constexpr int REMOVE = 3;

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}
}  // namespace

void RecordScreen::dataFileMenu() {
  Console& console = pc_.console;
  for (;;) {
    console.color(7, 0);
    menuBar_.clearBottomRows();
    printAt(23, 1, "Datei    : Wechseln  ");
    console.color(0, 7);
    printAt(25, 62, " <ESC> ");
    console.color(7, 0);
    console.print(" Abbrechen");
    int operation = CHANGE;
    if (pickMode == 0) {
      printAt(23, 22, cp437("Anlegen  Löschen"));
      operation = menuBar_.selectMenuItem(masks::DATA_FILE_MENU);
      if (operation == 0) return;
    }
    for (;;) {
      const FileNameAnswer answer = files_.askFileName(recordExtension(kind), "");
      if (answer.cancelled) break;
      const std::string target = answer.baseName + std::string(recordExtension(kind));
      files_.operationCompleted = 0;
      switch (operation) {
        case CHANGE:
          changeDataFile(target);
          break;
        case CREATE:
          createDataFile(target);
          break;
        case REMOVE:
          deleteDataFile(target);
          break;
        default:
          return;
      }
      if (files_.operationCompleted != 0) return;
    }
    if (pickMode != 0) return;
  }
}

void RecordScreen::changeDataFile(const std::string& target) {
  if (!files_.fileExists(target)) return;
  // The header has been current since the last change.
  file.closeReadOnly();
  currentFiles_.fileName(kind) = target;
  reopenScreen();
  files_.operationCompleted = 1;
  countRecords();
  file.currentRecord = STANDARD_RECORD;
  recordShown = 0;
  if (file.lastRecord == STANDARD_RECORD) clearRecordDisplay();
  if (file.isOpen()) stepForward();
  sayUnknownMark();
}

void RecordScreen::createDataFile(const std::string& target) {
  // Over a file that is there, the question whether to overwrite it. A new
  // file is not made empty first: it appears whole, header and standard
  // record, or not at all, whatever happens on the way.
  // A directory that cannot be read says nothing of the file: nothing is made then.
  const int lookup = pc_.disk.exists(target);
  if (lookup != dos::OK && lookup != dos::FILE_NOT_FOUND) {
    errors_.errorHandler(lookup, Region::CREATE_OUTPUT_FILE);
    return;
  }
  if (lookup == dos::OK && !files_.prepareOutputFile(target)) return;
  // The new file, header and blank standard record, takes the old one's place
  // whole or not at all: a failure (a full disk, a crash) leaves the file that
  // was there as it was. The open file is given up only after that.
  int handle = 0;
  int error = pc_.disk.open(target, OpenMode::REPLACE, handle);
  if (error == dos::OK)
    error =
        pc_.disk.write(handle, RecordFile::newFileBytes(kind, newAddressLayout(settings_.postcodeDigits())));
  if (error == dos::OK) {
    error = pc_.disk.close(handle);
  } else if (handle != 0) {
    pc_.disk.abandon(handle);
  }
  if (error != dos::OK) {
    errors_.errorHandler(error, Region::CREATE_OUTPUT_FILE);
    return;
  }
  file.closeReadOnly();
  currentFiles_.fileName(kind) = target;
  reopenScreen();
  files_.operationCompleted = 1;
  recordShown = 0;
  clearRecordDisplay();
  countRecords();
  file.currentRecord = STANDARD_RECORD;
  if (file.isOpen()) messages_.showMessage(msg::FILE_CREATED);
}

void RecordScreen::deleteDataFile(const std::string& target) {
  const std::string* standard = nullptr;
  switch (kind) {
    case RecordKind::ADDRESS:
      standard = &configuration_.standardAddressFile;
      break;
    case RecordKind::ARTICLE:
      standard = &configuration_.standardArticleFile;
      break;
    case RecordKind::TEXT_BLOCK:
      standard = &configuration_.standardTextBlockFile;
      break;
    case RecordKind::ARTICLE_PICK:
      break;
  }
  // The disk does not tell case apart, so neither does the guard: a standard
  // file written in small letters in the configuration is protected as well.
  if (standard != nullptr && sameName(target, *standard)) {
    messages_.showMessage(msg::STANDARD_FILE);
    return;
  }
  files_.askAndDeleteFile(target);
}

}  // namespace zpa
