#include "editor/TextFiles.h"

#include "base/Messages.h"
#include "platform/DosError.h"

namespace zpa {

namespace {
// Opens name for reading and closes it again: 0, or why it cannot be read.
int tryOpen(Disk& disk, std::string_view name) {
  int handle = 0;
  int code = disk.open(name, OpenMode::INPUT, handle);
  if (code == dos::OK) static_cast<void>(disk.close(handle));  // read only: nothing to fail
  return code;
}
}  // namespace

bool openReplacement(Machine& pc, MessageLine& messages, ErrorHandler& errors, std::string_view fileName,
                     Region region, int& handle) {
  handle = 0;
  // Asked for any file of that name, also one we could not read: it is about to be replaced.
  int code = pc.disk.exists(fileName);
  if (code == dos::OK) {
    messages.showMessage(msg::ASK_OVERWRITE);
    if (!messages.answerYes) return false;
  } else {
    errors.errorHandler(code, Region::OUTPUT_EXISTENCE_TEST);
  }
  // The old file stays untouched until the new one is complete and closed.
  code = pc.disk.open(fileName, OpenMode::REPLACE, handle);
  if (code != dos::OK) {
    errors.errorHandler(code, region);
    messages.answerYes = 0;
    return false;
  }
  return true;
}

void TextFiles::loadText(std::string_view baseName) {
  textFileName = std::string(baseName) + ".TXT";
  files_.operationCompleted = 0;
  if (state_.textChanged == 1) {
    messages_.showMessage(msg::ASK_CLEAR_SCREEN);
    if (!messages_.answerYes) return;
  }
  Disk& disk = pc_.disk;
  if (int code = tryOpen(disk, textFileName); code != dos::OK) {
    errors_.errorHandler(code, Region::LOAD_TEXT);
    return;
  }
  editor_.clearText();
  messages_.showMessage(msg::LOADING_FILE);

  int handle = 0;
  int code = disk.open(textFileName, OpenMode::INPUT, handle);
  if (code == dos::OK) {
    std::string line;
    code = disk.readLine(handle, line);
    int next = 0;
    if (code == dos::OK) {
      if (const auto ruler = rulerOfFirstLine(line)) {
        ruler_.setText(*ruler);
      } else {
        // Not a ruler: the line read is text line 0 in full, as if the file
        // had been opened again from its start.
        ruler_.resetRuler();
        buffer_.setLineText(next++, line);
      }
    }
    for (; code == dos::OK && next < TEXT_LINES && !disk.endOfFile(handle); ++next) {
      code = disk.readLine(handle, line);
      // setLineText keeps to the 80 cells of the line: the rest of a longer line is dropped.
      if (code == dos::OK) buffer_.setLineText(next, line);
    }
    static_cast<void>(disk.close(handle));  // read only: its closing has nothing to fail
  }
  if (code != dos::OK) {
    errors_.errorHandler(code, Region::LOAD_TEXT);
    // The screen shows what the buffer now holds, so that the editor does not
    // store a stale window over the lines that were read.
    ruler_.applyRuler();
    editor_.showWindow();
    return;
  }
  ruler_.applyRuler();
  editor_.showWindow();
  state_.textChanged = 0;
  messages_.showMessage(msg::FILE_LOADED);
  files_.operationCompleted = 1;
}

void TextFiles::saveText(std::string_view baseName) {
  textFileName = std::string(baseName) + ".TXT";
  files_.operationCompleted = 0;
  int handle = 0;
  if (!openReplacement(pc_, messages_, errors_, textFileName, Region::CREATE_OUTPUT_FILE, handle)) return;
  messages_.showMessage(msg::SAVING_TEXT);

  Disk& disk = pc_.disk;
  const std::string firstLine = rulerLine(ruler_.text());
  bool deviceError = false;
  if (int code = disk.write(handle, firstLine); code != dos::OK) {
    errors_.errorHandler(code, Region::TEXT_OUTPUT);
    deviceError = true;
  } else {
    deviceError = printing_.writeText(OutputChannel::file(handle));
  }
  if (!deviceError) {
    int code = disk.write(handle, TEXT_END_BYTE);
    if (code == dos::OK)
      code = disk.close(handle);
    else
      disk.abandon(handle);
    if (code != dos::OK) {
      errors_.errorHandler(code, Region::TEXT_OUTPUT);
      deviceError = true;
    }
  } else {
    // The old file stays as it was instead of holding a part of the new text.
    disk.abandon(handle);
  }
  files_.operationCompleted = 1;
  if (deviceError) return;
  state_.textChanged = 0;
  messages_.showMessage(msg::FILE_SAVED);
}

void TextFiles::deleteText(std::string_view baseName) {
  files_.operationCompleted = 0;
  files_.askAndDeleteFile(std::string(baseName) + ".TXT");
}

}  // namespace zpa
