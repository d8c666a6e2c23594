#include "printer/PrinterSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/Cp437.h"
#include "platform/DosError.h"

namespace zpa {

namespace {
constexpr std::string_view PRINTER_FILE = "DRUCKER.ZPA";
constexpr int MESSAGE_NOT_READY = 27;
// Error codes of the reading that the disk does not give.
constexpr int ILLEGAL_FUNCTION_CALL = 5;
constexpr int OVERFLOW = 6;

// The value of the number at the start of text, as BASIC's VAL reads it:
// blanks skipped, optional sign, digits with a point, an exponent; text that
// is not a number gives 0.
double valueOfText(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string_view::npos) return 0;
  std::string number;
  auto digit = [&](std::size_t k) { return k < text.size() && text[k] >= '0' && text[k] <= '9'; };
  if (text[i] == '+' || text[i] == '-') number.push_back(text[i++]);
  while (digit(i)) number.push_back(text[i++]);
  if (i < text.size() && text[i] == '.') {
    number.push_back(text[i++]);
    while (digit(i)) number.push_back(text[i++]);
  }
  if (number.find_first_of("0123456789") == std::string::npos) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t k = i + 1;
    std::string exponent = "e";
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) exponent.push_back(text[k++]);
    if (digit(k)) {
      while (digit(k)) exponent.push_back(text[k++]);
      number += exponent;
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

// The two number items at the start of the file; a number item ends at a
// blank, a comma or the line end. The code lines start on the line after the
// second number.
class NumberItems {
 public:
  NumberItems(Disk& disk, int handle) : disk_(disk), handle_(handle) {}

  int read(double& value) {
    for (;;) {
      position_ = std::min(line_.find_first_not_of(' ', position_), line_.size());
      if (position_ < line_.size()) break;
      if (int code = disk_.readLine(handle_, line_); code != dos::OK) return code;
      position_ = 0;
    }
    std::size_t end = std::min(line_.find_first_of(" ,", position_), line_.size());
    value = valueOfText(std::string_view(line_).substr(position_, end - position_));
    // Blanks after the number and one comma belong to this item.
    position_ = std::min(line_.find_first_not_of(' ', end), line_.size());
    if (position_ < line_.size() && line_[position_] == ',') ++position_;
    return dos::OK;
  }

 private:
  Disk& disk_;
  int handle_;
  std::string line_;
  std::size_t position_ = 0;
};

int toInt16(double value, std::int16_t& result) {
  double rounded = std::round(value);
  if (rounded < -32768 || rounded > 32767) return OVERFLOW;
  result = static_cast<std::int16_t>(rounded);
  return dos::OK;
}

int readSetup(Disk& disk, int handle, PrinterSetup& setup) {
  NumberItems numbers(disk, handle);
  double value = 0;
  if (int code = numbers.read(value); code != dos::OK) return code;
  if (int code = toInt16(value, setup.statusPort); code != dos::OK) return code;
  if (int code = numbers.read(value); code != dos::OK) return code;
  if (int code = toInt16(value, setup.readyMask); code != dos::OK) return code;
  for (std::string& printerCode : setup.printerCodes) {
    std::string line;
    if (int code = disk.readLine(handle, line); code != dos::OK) return code;
    std::string_view rest(line);
    for (auto comma = rest.find(','); comma != std::string_view::npos; comma = rest.find(',')) {
      double byte = std::round(valueOfText(rest.substr(0, comma)));
      if (byte < 0 || byte > 255) return ILLEGAL_FUNCTION_CALL;
      printerCode.push_back(static_cast<char>(static_cast<unsigned char>(byte)));
      rest.remove_prefix(comma + 1);
    }
  }
  return dos::OK;
}
}  // namespace

void PrinterSettings::loadPrinterSetup() {
  int handle = 0;
  int code = pc_.disk.open(PRINTER_FILE, OpenMode::INPUT, handle);
  if (code == dos::OK) {
    code = readSetup(pc_.disk, handle, printerSetup);
    pc_.disk.close(handle);
  }
  if (code != dos::OK) errors_.errorHandler(code, Region::PRINTER_SETUP_AT_START);
}

bool PrinterSettings::waitForPrinterReady() {
  const int mask = static_cast<std::uint16_t>(printerSetup.readyMask);
  for (;;) {
    int status = pc_.printer.status(printerSetup.statusPort);
    if ((status & mask) == mask) {
      messages_.clearMessage();
      return true;
    }
    messages_.showMessage(MESSAGE_NOT_READY);
    if (pc_.keyboard.poll()) {
      messages_.clearMessage();
      return false;
    }
  }
}

void PrinterSettings::sendPrinterCode(int n) {
  if (n < 1 || n > PRINTER_CODE_COUNT) return;
  if (!waitForPrinterReady()) return;
  const std::string& bytes = printerSetup.printerCodes[static_cast<std::size_t>(n - 1)];
  int code = pc_.printer.open();
  if (code == dos::OK) {
    code = pc_.printer.write(bytes);
    // A print spooler takes the job when the channel closes.
    const int closed = pc_.printer.close();
    if (code == dos::OK) code = closed;
  }
  if (code != dos::OK) {
    errors_.errorHandler(code, Region::SEND_PRINTER_CODE);
    return;
  }
  messages_.setFreeText(cp437("Druckereinstellung ist erfolgt."));
  messages_.messageRestoreCursor = 0;
  messages_.showMessage(0);
  messages_.messageRestoreCursor = 1;
}

}  // namespace zpa
