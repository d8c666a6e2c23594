#pragma once
// Central error handling: a guarded region hands its failure here with the
// region; the handler maps the code to a message and the caller continues at
// the region's continuation.

#include "base/Messages.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"

namespace zpa {

enum class Region {
  // silent regions
  PRINTER_SETUP_AT_START,   // reading DRUCKER.ZPA at start-up
  STANDARD_RULER_AT_START,  // reading STANDARD.TAB at start-up
  FILE_LIST,                // the picker's listing; the number stays for the caller
  OUTPUT_EXISTENCE_TEST,    // prepareOutputFile's existence test
  NEW_RECORD_DISK_FULL,     // newRecord with code 61: the record screen recovers itself
  // always message 28, whatever the code
  TEXT_OUTPUT,
  // mapped message
  CREATE_OUTPUT_FILE,  // answerYes = 0
  FILE_EXISTS,         // answerYes = 0
  LOAD_TEXT,
  DELETE_DATA_FILE,
  LOAD_RULER,
  SAVE_RULER,  // answerYes = 0
  SEND_PRINTER_CODE,
  RECORD_FILE,       // record input and output of the record screens; the screen goes on
  LOAD_TEXT_BLOCKS,  // the .TBS file is closed, loading ends; the blocks in memory stay
  OTHER,
};

class ErrorHandler {
 public:
  ErrorHandler(Machine& pc, MessageLine& messages) : pc_(pc), messages_(messages) {}

  // The message number of a DOS error code (50 for codes not in the table).
  static int mapCode(int code);
  // Discards type-ahead, chooses messageNumber, shows it as the region says
  // and sets answerYes = 0 where the region says.
  void errorHandler(int code, Region region);

  int messageNumber = msg::UNKNOWN_ERROR;  // stays until the next error

 private:
  Machine& pc_;
  MessageLine& messages_;
};

}  // namespace zpa
