#include "dialog/ErrorHandler.h"

#include "base/Messages.h"
#include "codepage/Cp437.h"
#include "platform/DosError.h"

namespace zpa {

int ErrorHandler::mapCode(int code) {
  switch (code) {
    case dos::DEVICE_TIMEOUT:
    case dos::DEVICE_IO_ERROR:
    case dos::INPUT_PAST_END:
      return msg::DEVICE_ERROR;
    case dos::FILE_NOT_FOUND:
    case dos::PATH_NOT_FOUND:
      return msg::FILE_NOT_FOUND;
    case dos::DISK_FULL:
      return msg::DISK_FULL;
    case dos::TOO_MANY_FILES:
      return msg::NO_ROOM_FOR_FILE;
    case dos::WRITE_PROTECTED:
      return msg::WRITE_PROTECTED;
    case dos::DRIVE_NOT_READY:
      return msg::DRIVE_NOT_READY;
    default:
      return msg::UNKNOWN_ERROR;
  }
}

void ErrorHandler::errorHandler(int code, Region region) {
  messageNumber = msg::UNKNOWN_ERROR;
  // Keys typed before the failure must not answer the message that follows.
  pc_.keyboard.flush();
  messageNumber = mapCode(code);
  // Two refusals the code table has no message for are said in words.
  if (code == dos::NOT_A_FILE || code == dos::PATH_ACCESS_ERROR) {
    messages_.setFreeText(cp437(code == dos::NOT_A_FILE
                                    ? "Das ist keine gewöhnliche Datei; ich öffne sie nicht."
                                    : "Auf diese Datei darf ich nicht zugreifen."));
    messageNumber = msg::FREE_TEXT;
  }
  // So is a journal the opening of its file could not use (the file is open).
  if (code == dos::JOURNAL_SET_ASIDE) {
    const Disk::SetAsideJournal& aside = pc_.disk.setAsideJournal();
    messages_.setFreeText(aside.setAsideAs.empty()
                              ? cp437("Journal von " + aside.file + " unbrauchbar, nicht angewandt")
                              : cp437("Journal nicht angewandt, beiseite gelegt: " + aside.setAsideAs));
    messageNumber = msg::FREE_TEXT;
  }

  switch (region) {
    case Region::PRINTER_SETUP_AT_START:
    case Region::STANDARD_RULER_AT_START:
    case Region::FILE_LIST:
    case Region::OUTPUT_EXISTENCE_TEST:
      return;
    case Region::NEW_RECORD_DISK_FULL:
      // Only a full disk is the record screen's own recovery; anything else is reported.
      if (code == dos::DISK_FULL) return;
      messages_.showMessage(messageNumber);
      return;
    case Region::TEXT_OUTPUT:
      messageNumber = msg::DEVICE_ERROR;
      messages_.showMessage(messageNumber);
      return;
    case Region::CREATE_OUTPUT_FILE:
    case Region::FILE_EXISTS:
    case Region::SAVE_RULER:
      messages_.showMessage(messageNumber);
      messages_.answerYes = 0;
      return;
    case Region::LOAD_TEXT:
    case Region::DELETE_DATA_FILE:
    case Region::LOAD_RULER:
    case Region::SEND_PRINTER_CODE:
    case Region::RECORD_FILE:
    case Region::LOAD_TEXT_BLOCKS:
    case Region::OTHER:
      messages_.showMessage(messageNumber);
      return;
  }
}

}  // namespace zpa
