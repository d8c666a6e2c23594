#include "editor/TextOutput.h"

#include <string>

#include "base/Messages.h"
#include "codepage/Cp437.h"
#include "editor/TextFileFormat.h"
#include "platform/DosError.h"

namespace zpa {

namespace {
constexpr std::string_view FORM_FEED = "\f";
}  // namespace

void TextOutput::printText(std::string_view jobName) {
  if (!printer_.waitForPrinterReady()) return;
  pc_.console.locate(25, 1);
  pc_.console.print(cp437("Drucken  : Ich drucke Ihren Text."));

  if (int code = pc_.printer.open(PrinterJob::PRINTOUT, jobName); code != dos::OK) {
    errors_.errorHandler(code, Region::OTHER);
    return;
  }
  printerMode = 1;
  const bool deviceError = writeText(OutputChannel::printer());
  pc_.keyboard.flush();
  // A print spooler takes the job only now; a job it refuses is a failed printout.
  const int code = pc_.printer.close();
  if (code != dos::OK && !deviceError) errors_.errorHandler(code, Region::TEXT_OUTPUT);
  // A PDF file or a spooler's job is somewhere the user has to be told of.
  if (code == dos::OK && !deviceError) {
    if (const std::string where = pc_.printer.delivered(MESSAGE_WIDTH); !where.empty()) {
      messages_.setFreeText(where);
      messages_.showMessage(msg::FREE_TEXT);
    }
  }
}

bool TextOutput::writeText(const OutputChannel& channel) {
  // The channel's line width does not matter here: nothing ever breaks a line.
  auto write = [&](std::string_view bytes) {
    return channel.toPrinter ? pc_.printer.write(bytes) : pc_.disk.write(channel.handle, bytes);
  };
  bool deviceError = false;
  bool escaped = false;
  forEachTextLine(buffer_, [&](std::string_view text) {
    if (int code = write(text); code != dos::OK) {
      errors_.errorHandler(code, Region::TEXT_OUTPUT);
      deviceError = true;
      return false;
    }
    if (printerMode == 1) {
      if (auto key = pc_.keyboard.poll(); key && *key == Key::character(keys::ESC)) {
        escaped = true;
        return false;
      }
    }
    return true;
  });
  // A blank text sends no lines but still gets its form feed.
  if (printerMode == 1 && !deviceError && !escaped) {
    if (int code = write(FORM_FEED); code != dos::OK) {
      errors_.errorHandler(code, Region::TEXT_OUTPUT);
      deviceError = true;
    }
  }
  printerMode = 0;
  return deviceError;
}

}  // namespace zpa
