#include "records/RecordScreen.h"

#include <algorithm>
#include <span>

#include "base/Messages.h"
#include "base/Text.h"
#include "codepage/Cp437.h"
#include "dialog/MaskDefinitions.h"
#include "platform/DosError.h"

namespace zpa {

namespace {
constexpr int FILE_NAME_WIDTH = 13;  // columns 66-78
constexpr int NUMBER_WIDTH = 5;
// Where the address page says how many digits the postcode has.
constexpr struct {
  int row;
  int column;
} POSTCODE_LABEL{11, 34};

struct KindScreen {
  int page;  // stored screen page, 0 for the selection window
  int numberRow;
  int numberColumn;
  std::span<const std::int16_t> form;
};

KindScreen screenOf(RecordKind kind) {
  switch (kind) {
    case RecordKind::ADDRESS:
      return {5, 4, 2, masks::ADDRESS_FORM};
    case RecordKind::ARTICLE:
      return {4, 4, 2, masks::ARTICLE_FORM};
    case RecordKind::ARTICLE_PICK:
      return {0, 16, 1, masks::ARTICLE_SELECTION_FORM};
    case RecordKind::TEXT_BLOCK:
      return {6, 14, 70, masks::TEXT_BLOCK_FORM};
  }
  return {5, 4, 2, masks::ADDRESS_FORM};
}

// The record fields behind the mask fields of the selection form: number,
// description, unit price.
constexpr std::array<std::size_t, 3> PICK_FIELDS = {ArticleRecord::NUMBER, ArticleRecord::DESCRIPTION,
                                                    ArticleRecord::UNIT_PRICE};

std::string padded(std::string_view text, int width) {
  std::string s(text.substr(0, static_cast<std::size_t>(width)));
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}
// Over the unit price and the total: " DM        DM ", the currency word of
// the settings in the same 14 cells.
std::string priceHeading(const std::string& currency) {
  std::string heading(14, ' ');
  heading.replace(1, currency.size(), currency);
  heading.replace(11, currency.size(), currency);
  return heading;
}

}  // namespace

RecordScreen::RecordScreen(const RecordScreenContext& c)
    : file(c.pc.disk),
      pc_(c.pc),
      messages_(c.messages),
      fields_(c.fields),
      mask_(c.mask),
      menuBar_(c.menuBar),
      files_(c.files),
      errors_(c.errors),
      pages_(c.pages),
      configuration_(c.configuration),
      settings_(c.settings),
      currentFiles_(c.currentFiles) {}

void RecordScreen::printAt(int row, int column, std::string_view cp437Text) {
  pc_.console.locate(row, column);
  pc_.console.print(cp437Text);
}

void RecordScreen::report(int code) {
  // A refusal of the record files the code table has no message for gets one of its own.
  std::string text;
  if (code == RecordFile::NOT_A_RECORD_FILE) {
    text = cp437("Der Dateiname endet nicht auf ") + std::string(recordExtension(kind)) +
           cp437("; ich öffne die Datei nicht.");
  }
  if (text.empty()) {
    errors_.errorHandler(code, Region::RECORD_FILE);
    return;
  }
  pc_.keyboard.flush();
  messages_.setFreeText(text);
  messages_.showMessage(msg::FREE_TEXT);
}

void RecordScreen::maintainRecords(RecordKind newKind) {
  kind = newKind;
  if (kind != RecordKind::ARTICLE_PICK) pickMode = 0;
  openScreen();
  if (pickMode != 0) return;
  keyLoop();
}

void RecordScreen::reopenScreen() {
  Console& console = pc_.console;
  const KindScreen screen = screenOf(kind);
  fileNamePlace_ = {2, 66};
  numberPlace_ = {screen.numberRow, screen.numberColumn};
  console.color(7, 0);
  if (kind == RecordKind::ARTICLE_PICK) {
    // The selection window over the lower half of the editor's screen.
    fileNamePlace_ = {14, 66};
    const std::string rule45(45, static_cast<char>(205));
    const std::string rule32(32, static_cast<char>(205));
    printAt(13, 1, cp437("╔") + rule45 + cp437("╦") + rule32 + cp437("╗"));
    printAt(14, 1, cp437("║"));
    console.color(0, 7);
    printAt(14, 7, cp437("  A r t i k e l  -  A u s w a h l  "));
    console.color(7, 0);
    printAt(14, 47, cp437("║   Artikeldatei :"));
    printAt(14, 80, cp437("║"));
    printAt(15, 1, cp437("╚") + rule45 + cp437("╩") + rule32 + cp437("╝"));
    console.color(1, 0);
    printAt(16, 7,
            cp437(" Mg Art.Nr.  Bezeichnung                            EP   ") +
                priceHeading(settings_.currency()));
    console.color(7, 0);
  } else {
    pages_.restorePage(screen.page);
  }
  const int error = file.open(kind, currentFiles_, configuration_);
  openError_ = error;
  layoutNewFile();
  if (kind == RecordKind::ADDRESS && file.layout() == AddressLayout::FIVE_DIGIT) {
    // The stored page describes the DOS layout's postcode.
    console.color(7, 0);
    printAt(POSTCODE_LABEL.row, POSTCODE_LABEL.column, cp437("(vier oder fünf Ziffern)"));
    mask_.readMask(masks::FIVE_DIGIT_ADDRESS_FORM);
  } else {
    mask_.readMask(screen.form);
  }
  if (error != dos::OK) report(error);
  showFileName();
}

void RecordScreen::layoutNewFile() {
  if (kind == RecordKind::ADDRESS && file.isOpen() && file.fileLength() == 0)
    file.setLayout(newAddressLayout(settings_.postcodeDigits()));
}

void RecordScreen::sayUnknownMark() {
  if (kind != RecordKind::ADDRESS || !file.isOpen() || !file.unknownMark()) return;
  messages_.setFreeText(cp437("Unbekannte Kennung im Kopfsatz: ich lese die Datei wie unter DOS."));
  messages_.showMessage(msg::FREE_TEXT);
}

void RecordScreen::showFileName() {
  pc_.console.color(7, 0);
  printAt(fileNamePlace_.row, fileNamePlace_.column, std::string(FILE_NAME_WIDTH, ' '));
  // A longer name (one a hand-made configuration gave) is cut at the frame.
  printAt(fileNamePlace_.row, fileNamePlace_.column,
          std::string_view(file.name()).substr(0, FILE_NAME_WIDTH));
}

void RecordScreen::countRecords() {
  if (!file.isOpen()) {
    // Its failure is on the message line; the screen shows an empty file.
    file.lastRecord = STANDARD_RECORD;
    return;
  }
  if (const int error = file.readHeader(); error != dos::OK) report(error);
  if (file.lastRecord < STANDARD_RECORD) {
    // A file that opening has just made is given its header and standard
    // record; a damaged header counts as an empty file, so that a new record
    // can never land on record 1 or 2.
    if (file.fileLength() == 0) {
      if (const int error = file.create(); error != dos::OK) {
        report(error);
        // Half made, the file would count a standard record it lacks: it goes
        // back to what it was and the screen goes on without a file.
        file.closeReadOnly();
        discardHalfMadeFile(file.name(), !file.madeByOpening());
      }
    }
    file.lastRecord = STANDARD_RECORD;
  }
}

void RecordScreen::discardHalfMadeFile(const std::string& name, bool existedBefore) {
  if (!existedBefore) {
    // Cleaning up after the failure the user is told of; what stays is a file of no records.
    static_cast<void>(pc_.disk.remove(name));
    return;
  }
  int handle = 0;
  if (pc_.disk.open(name, OpenMode::OUTPUT, handle) == dos::OK) static_cast<void>(pc_.disk.close(handle));
}

void RecordScreen::openScreen() {
  const std::int16_t position = currentFiles_.position(kind);
  reopenScreen();
  drawLegend();
  countRecords();
  file.currentRecord =
      position < FIRST_DATA_RECORD || position > file.lastRecord ? STANDARD_RECORD : position - 1;
  recordShown = 0;
  if (file.isOpen()) stepForward();
  sayUnknownMark();
}

void RecordScreen::keyLoop() {
  for (;;) {
    pc_.console.showCursor(false);
    const Key key = pc_.keyboard.wait();
    if (messages_.messageShown != 0) messages_.clearMessage();
    if (key == Key::character(keys::ESC)) {
      // Every change has written the header already.
      file.closeReadOnly();
      const std::string& name = file.name();
      currentFiles_.rememberFile(kind, name.substr(0, name.find('.')), file.currentRecord);
      return;
    }
    if (key == Key::character(keys::ENTER)) {
      stepForward();
      continue;
    }
    if (!key.isExtended()) continue;
    switch (key.scan) {
      case keys::SCAN_F3:
        editStandardValues();
        drawLegend();
        break;
      case keys::SCAN_F4:
        newRecord();
        drawLegend();
        break;
      case keys::SCAN_F5:
        dataFileMenu();
        drawLegend();
        break;
      case keys::SCAN_F6:
        deleteCurrentRecord();
        break;
      case keys::SCAN_F7:
        stepBackward();
        break;
      case keys::SCAN_F8:
        changeRecord();
        drawLegend();
        break;
      case keys::SCAN_F9:
        stepForward();
        break;
      case keys::SCAN_F10:
        searchRecords();
        drawLegend();
        break;
      default:
        break;
    }
  }
}

void RecordScreen::drawLegend() {
  struct Entry {
    int row;
    int column;
    const char* key;
    const char* label;
    bool inPickMode;
  };
  static constexpr std::array<Entry, 9> LEGEND = {{
      {24, 1, " F 9 ", "vorwärts", true},
      {24, 17, " F 7 ", "rückwärts", true},
      {24, 33, " F 5 ", "Datei", true},
      {24, 48, " F 3 ", "Standardwerte", false},
      {25, 1, " F10 ", "suchen", true},
      {25, 17, " F 8 ", "ändern", false},
      {25, 33, " F 6 ", "löschen", false},
      {25, 48, " F 4 ", "neuer Satz", false},
      {25, 69, "<ESC>", "Ende", true},
  }};
  Console& console = pc_.console;
  console.color(7, 0);
  menuBar_.clearBottomRows();
  for (const Entry& e : LEGEND) {
    if (pickMode != 0 && !e.inPickMode) continue;
    console.color(0, 7);
    printAt(e.row, e.column, e.key);
    console.color(7, 0);
    printAt(e.row, e.column + 6, cp437(e.label));
  }
}

void RecordScreen::showModeTitle(std::string_view utf8Title) {
  Console& console = pc_.console;
  const std::string title = cp437(utf8Title);
  console.color(7, 0);
  menuBar_.clearBottomRows();
  // round(39 - length / 2) with halves rounded up
  const int column = 39 - static_cast<int>(title.size()) / 2;
  console.color(0, 7);
  printAt(25, column, " " + title + " ");
  printAt(25, 62, " <ESC> ");
  console.color(7, 0);
  console.print(" Abbrechen");
}

bool RecordScreen::readRecord(std::int16_t n) {
  if (!file.isOpen()) {
    file.clearFields();
    return true;
  }
  const int error = file.readRecord(n);
  if (error != dos::OK) {
    report(error);
    return false;
  }
  return true;
}

void RecordScreen::copyRecordToMask() {
  for (int i = 1; i <= mask_.fieldCount; ++i) {
    const std::size_t field = kind == RecordKind::ARTICLE_PICK ? PICK_FIELDS[static_cast<std::size_t>(i - 1)]
                                                               : static_cast<std::size_t>(i - 1);
    // maskIncomplete stays as the last entry left it: changing a record or the
    // standard values goes on from those flags.
    mask_.maskValue[static_cast<std::size_t>(i)] = field < file.fields.size() ? file.fields[field] : "";
  }
}

void RecordScreen::copyMaskToRecord() {
  file.clearFields();
  for (int i = 1; i <= mask_.fieldCount; ++i) {
    const std::size_t field = kind == RecordKind::ARTICLE_PICK ? PICK_FIELDS[static_cast<std::size_t>(i - 1)]
                                                               : static_cast<std::size_t>(i - 1);
    file.setField(field, mask_.maskValue[static_cast<std::size_t>(i)]);
  }
}

void RecordScreen::clearRecordDisplay() {
  Console& console = pc_.console;
  console.color(7, 0);
  for (int i = 1; i <= mask_.fieldCount; ++i) {
    const FieldDescriptor& d = mask_.descriptors[static_cast<std::size_t>(i)];
    printAt(d.row, d.column, std::string(static_cast<std::size_t>(d.length), ' '));
  }
  // Five blanks cover numbers up to 999; a longer one shown is blanked whole.
  printAt(numberPlace_.row, numberPlace_.column,
          std::string(static_cast<std::size_t>(std::max(NUMBER_WIDTH, numberShown_)), ' '));
  numberShown_ = 0;
}

void RecordScreen::showRecord() {
  readRecord(file.currentRecord);
  copyRecordToMask();
  clearRecordDisplay();
  for (int i = 1; i <= mask_.fieldCount; ++i) {
    const FieldDescriptor& d = mask_.descriptors[static_cast<std::size_t>(i)];
    printAt(d.row, d.column, padded(mask_.maskValue[static_cast<std::size_t>(i)], d.length));
  }
}

void RecordScreen::showRecordNumber() {
  pc_.console.color(7, 0);
  const std::string number = " " + std::to_string(file.currentRecord - 2) + " ";
  printAt(numberPlace_.row, numberPlace_.column, number);
  numberShown_ = static_cast<int>(number.size());
}

void RecordScreen::afterShow() {
  if (kind == RecordKind::ADDRESS) refreshAddressLines();
  recordShown = 1;
}

void RecordScreen::refreshAddressLines() {
  const auto layout = fieldLayout(RecordKind::ADDRESS, file.layout());
  const auto field = [this, layout](std::size_t i) {
    return i < file.fields.size() ? padded(file.fields[i], layout[i].width)
                                  : std::string(static_cast<std::size_t>(layout[i].width), ' ');
  };
  const std::string firstName = withoutTrailingBlanks(field(1));
  addressLines[0] = field(8);
  addressLines[1] = field(0);
  addressLines[2] = firstName.empty() ? field(2) : firstName + " " + field(2);
  addressLines[3] = field(3);
  addressLines[4] = field(4);
  addressLines[5] = field(5) + " " + field(6) + " " + field(7);
  addressLinesValid = 1;
}

void RecordScreen::clearAddressLines() {
  for (std::string& line : addressLines) line.clear();
  addressLinesValid = 0;
}

void RecordScreen::stepForward() {
  if (file.lastRecord == STANDARD_RECORD) {
    // A file that could not be opened is not called empty: its failure is said again.
    if (file.isOpen()) {
      messages_.showMessage(msg::FILE_EMPTY);
    } else if (openError_ != dos::OK) {
      report(openError_);
    }
    return;
  }
  if (file.lastRecord > file.currentRecord) ++file.currentRecord;
  // Never past the last record, whatever position a caller set.
  if (file.currentRecord > file.lastRecord) file.currentRecord = file.lastRecord;
  showRecord();
  afterShow();
  if (file.currentRecord == file.lastRecord) messages_.showMessage(msg::LAST_RECORD);
}

void RecordScreen::stepBackward() {
  if (file.lastRecord == STANDARD_RECORD) {
    // A file that could not be opened is not called empty: its failure is said again.
    if (file.isOpen()) {
      messages_.showMessage(msg::FILE_EMPTY);
    } else if (openError_ != dos::OK) {
      report(openError_);
    }
    return;
  }
  if (file.currentRecord > FIRST_DATA_RECORD) --file.currentRecord;
  // Never back onto the standard values.
  if (file.currentRecord < FIRST_DATA_RECORD) file.currentRecord = FIRST_DATA_RECORD;
  showRecord();
  afterShow();
  if (file.currentRecord == FIRST_DATA_RECORD) messages_.showMessage(msg::FIRST_RECORD);
}

}  // namespace zpa
