/*
 * Reads the printer description from disk into printerSetup, then uses it to test the printer and
 * to send it a control string. Until loadPrinterSetup has filled it, the setup holds its defaults,
 * and a mask of 0 counts as ready. sendPrinterCode passes through waitForPrinterReady before it
 * opens the printer, and failures of disk or printer go to the error handler.
 */
#include "printer/PrinterControl.h"

#include <cmath>

#include "base/Configuration.h"
#include "base/Messages.h"
#include "codepage/Cp437.h"
#include "platform/DosError.h"

namespace zpa {

namespace {
constexpr std::string_view PRINTER_FILE = "DRUCKER.ZPA";
// Error codes of the reading that the disk does not give.
constexpr int ILLEGAL_FUNCTION_CALL = 5;
constexpr int OVERFLOW = 6;

// A piece of a code line as a number: leading blanks ignored, text that is
// not a number gives 0.
double pieceValue(std::string_view piece) {
  const auto start = piece.find_first_not_of(" \t");
  return start == std::string_view::npos ? 0 : numberValue(piece.substr(start));
}

int toInt16(double value, std::int16_t& result) {
  double rounded = std::round(value);
  // Checked after rounding and before the cast, which is undefined outside the range: 32767.4
  // passes as 32767, 32767.5 is an overflow.
  if (rounded < -32768 || rounded > 32767) return OVERFLOW;
  result = static_cast<std::int16_t>(rounded);
  return dos::OK;
}

int readSetup(Disk& disk, int handle, PrinterSetup& setup) {
  // One reader for the whole file: it looks a byte ahead.
  ItemReader reader(disk, handle);
  double value = 0;
  if (int code = reader.readNumber(value); code != dos::OK) return code;
  if (int code = toInt16(value, setup.statusPort); code != dos::OK) return code;
  if (int code = reader.readNumber(value); code != dos::OK) return code;
  if (int code = toInt16(value, setup.readyMask); code != dos::OK) return code;
  // Bytes are appended, so the strings must be empty on entry. An error keeps the strings and
  // bytes read before it.
  for (std::string& printerCode : setup.printerCodes) {
    std::string line;
    if (int code = reader.readLine(line); code != dos::OK) return code;
    std::string_view rest(line);
    // A number counts when a comma follows it: "27,69," gives two bytes, while "27,69" gives just
    // the 27. An empty piece between commas gives a 0 byte.
    for (auto comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
      double byte = std::round(pieceValue(rest.substr(0, comma)));
      if (byte < 0 || byte > 255) return ILLEGAL_FUNCTION_CALL;
      printerCode.push_back(static_cast<char>(static_cast<unsigned char>(byte)));
      rest.remove_prefix(comma + 1);
    }
  }
  return dos::OK;
}
}  // namespace

void PrinterControl::loadPrinterSetup() {
  int handle = 0;
  int code = pc_.disk.open(PRINTER_FILE, OpenMode::INPUT, handle);
  if (code == dos::OK) {
    code = readSetup(pc_.disk, handle, printerSetup);
    static_cast<void>(pc_.disk.close(handle));  // read only: its closing has nothing to fail
  }
  if (code != dos::OK) errors_.errorHandler(code, Region::PRINTER_SETUP_AT_START);
}

bool PrinterControl::waitForPrinterReady() {
  // Going through the unsigned type keeps a negative mask to 16 bits: -1 becomes 65535 and asks
  // nothing of higher status bits.
  const int mask = static_cast<std::uint16_t>(printerSetup.readyMask);
  for (;;) {
    // The status is read before the keyboard, so a ready printer wins over a waiting key.
    int status = pc_.printer.status(printerSetup.statusPort);
    if ((status & mask) == mask) {
      messages_.clearMessage();
      return true;
    }
    messages_.showMessage(msg::PRINTER_NOT_READY);
    if (pc_.keyboard.pollIdle()) {
      messages_.clearMessage();
      return false;
    }
  }
}

void PrinterControl::sendPrinterCode(int n) {
  if (n < 1 || n > PRINTER_CODE_COUNT) return;
  if (!waitForPrinterReady()) return;
  const std::string& bytes = printerSetup.printerCodes[static_cast<std::size_t>(n - 1)];
  int code = pc_.printer.open(PrinterJob::CONTROL_STRING);
  if (code == dos::OK) {
    code = pc_.printer.write(bytes);
    // A print spooler takes the job when the channel closes.
    const int closed = pc_.printer.close();
    // The channel is closed even after a failed write, and the write's error, being the earlier
    // one, is the one reported.
    if (code == dos::OK) code = closed;
  }
  if (code != dos::OK) {
    errors_.errorHandler(code, Region::SEND_PRINTER_CODE);
    return;
  }
  messages_.setFreeText(cp437("Druckereinstellung ist erfolgt."));
  messages_.messageRestoreCursor = 0;
  messages_.showMessage(msg::FREE_TEXT);
  messages_.messageRestoreCursor = 1;
}

}  // namespace zpa
