#pragma once
// The record maintenance screen: one engine for the address, article and
// text-block files (and, in pick mode, the article selection window). Browse
// with F9/F7/Enter, F4 new record, F8 change, F6 delete, F3 standard values,
// F10 search, F5 data file menu, Esc leaves.
//
// The state lives on after the screen is left: the editor inserts the address
// lines of the address record shown last, and the article selection goes on
// calling the steps while the file is still open.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Configuration.h"
#include "dialog/DialogCore.h"
#include "dialog/ErrorHandler.h"
#include "dialog/FieldInput.h"
#include "dialog/FileDialogs.h"
#include "dialog/Mask.h"
#include "dialog/MenuBar.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"
#include "platform/ScreenPageStore.h"
#include "records/RecordFile.h"

namespace zpa {

struct RecordScreenContext : DialogContext {
  CurrentRecordFiles& currentFiles;
};

inline constexpr int ADDRESS_LINE_COUNT = 6;

class RecordScreen {
 public:
  explicit RecordScreen(const RecordScreenContext& c);

  // Runs the screen of kind until Esc and returns with the kind's current file
  // and position remembered. For ARTICLE_PICK with pickMode set it draws the
  // selection window, shows the article and returns with the file still open.
  void maintainRecords(RecordKind kind);

  void stepForward();
  void stepBackward();
  void searchRecords();
  // F5: change to, create or delete a data file of the open kind (only change
  // in pick mode). The caller draws its legend again afterwards.
  void dataFileMenu();
  void drawLegend();
  void clearRecordDisplay();

  RecordKind kind = RecordKind::ADDRESS;
  int pickMode = 0;
  int recordShown = 0;
  std::string searchTerm;  // CP437, kept for the whole run
  // The address of the address record shown last, fields with their blanks as
  // stored: 0 the letter's salutation, 1 the form of address, 2 first name and
  // name, 3 the addition, 4 the street, 5 country, postcode and town.
  std::array<std::string, ADDRESS_LINE_COUNT> addressLines{};
  int addressLinesValid = 0;
  RecordFile file;

 private:
  struct Place {
    int row;
    int column;
  };
  void openScreen();
  // A new address file (empty, just opened) gets the layout of the settings.
  void layoutNewFile();
  // A header mark of an address file that this program does not know is said.
  void sayUnknownMark();
  // lastRecord from the open file's header, at least 2. An empty file gets its
  // header and standard record; when that fails it is not kept open.
  void countRecords();
  // After a failed creation: a file made for it is removed, one that was there
  // before is left empty.
  void discardHalfMadeFile(const std::string& name, bool existedBefore);
  void keyLoop();
  void showFileName();
  void showRecord();
  void afterShow();
  void showRecordNumber();
  void showModeTitle(std::string_view utf8Title);
  void refreshAddressLines();
  void clearAddressLines();
  void copyRecordToMask();
  void copyMaskToRecord();
  // resumeMask from field 1 until it ends with something other than a function key.
  void editShownValues();
  void resumeAfterFunctionKeys();

  void newRecord();
  void recoverFromFailedAppend(int code);
  void changeRecord();
  void deleteCurrentRecord();
  void editStandardValues();
  bool searchCommand();
  void searchText();

  void changeDataFile(const std::string& target);
  void createDataFile(const std::string& target);
  void deleteDataFile(const std::string& target);
  // Opening the screen up to its first record: the kind's screen, the file, its name.
  void reopenScreen();

  // Reads record n into the fields; a failure is reported and gives false.
  bool readRecord(std::int16_t n);
  void report(int code);
  void printAt(int row, int column, std::string_view cp437Text);

  Machine& pc_;
  MessageLine& messages_;
  FieldEditor& fields_;
  Mask& mask_;
  MenuBar& menuBar_;
  FileDialogs& files_;
  ErrorHandler& errors_;
  ScreenPageStore& pages_;
  const Configuration& configuration_;
  const Settings& settings_;
  CurrentRecordFiles& currentFiles_;
  Place fileNamePlace_{2, 66};
  // Why the current file is not open, said again when a key asks for a record.
  int openError_ = 0;
  Place numberPlace_{4, 2};
  int numberShown_ = 0;  // width of the record number on the screen
};

}  // namespace zpa
