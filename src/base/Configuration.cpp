#include "base/Configuration.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "platform/DosError.h"
#include "base/Text.h"

namespace zpa {

namespace {

constexpr std::string_view CONFIG_FILE = "CONFIG.ZPA";
constexpr std::string_view LINE_END = "\r\n";
constexpr char END_BYTE = 0x1A;
// The longest text item or line kept: BASIC's longest string.
constexpr std::size_t MAX_ITEM = 32767;
constexpr std::size_t MAX_ITEM_FILE = 1 << 20;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Integer settings held in a double while reading; out-of-range values are
// clamped rather than overflowing.
std::int16_t toInt16(double value) {
  const double clamped = std::clamp(value, static_cast<double>(std::numeric_limits<std::int16_t>::min()),
                                    static_cast<double>(std::numeric_limits<std::int16_t>::max()));
  return static_cast<std::int16_t>(std::lround(clamped));
}

}  // namespace

int ItemReader::next(std::uint8_t& byte) {
  if (pending_ >= 0) {
    byte = static_cast<std::uint8_t>(pending_);
    pending_ = -1;
    return dos::OK;
  }
  if (++taken_ > MAX_ITEM_FILE) return dos::INPUT_PAST_END;
  return disk_.readByte(handle_, byte);
}

int ItemReader::skipBlanks(std::uint8_t& byte) {
  for (;;) {
    if (int error = next(byte); error != dos::OK) return error;
    if (byte != ' ') return dos::OK;
  }
}

// After a CR: the LF that belongs to it.
void ItemReader::finishLine() {
  std::uint8_t byte = 0;
  if (next(byte) == dos::OK && byte != '\n') pending_ = byte;
}

int ItemReader::readText(std::string& item) {
  item.clear();
  std::uint8_t byte = 0;
  if (int error = skipBlanks(byte); error != dos::OK) return error;
  for (;;) {
    if (byte == ',' || byte == '\n') return dos::OK;
    if (byte == '\r') {
      finishLine();
      return dos::OK;
    }
    // An item runs on no further than BASIC's longest string; the rest is passed over.
    if (item.size() < MAX_ITEM) item.push_back(static_cast<char>(byte));
    const int error = next(byte);
    if (error == dos::INPUT_PAST_END) return dos::OK;
    if (error != dos::OK) return error;
  }
}

int ItemReader::readNumber(double& value) {
  std::uint8_t byte = 0;
  if (int error = skipBlanks(byte); error != dos::OK) return error;
  std::string text;
  bool atEnd = false;
  while (byte != ' ' && byte != ',' && byte != '\r' && byte != '\n') {
    text.push_back(static_cast<char>(byte));
    const int error = next(byte);
    if (error == dos::INPUT_PAST_END) {
      atEnd = true;
      break;
    }
    if (error != dos::OK) return error;
  }
  // The number ends at a blank; the item itself ends with the comma or line
  // end behind it, so the next item does not start on an empty rest of line.
  if (!atEnd && byte == ' ') {
    const int error = skipBlanks(byte);
    if (error == dos::INPUT_PAST_END)
      atEnd = true;
    else if (error != dos::OK)
      return error;
  }
  if (!atEnd) {
    if (byte == '\r')
      finishLine();
    else if (byte != ',' && byte != '\n')
      pending_ = byte;
  }
  value = numberValue(text);
  return dos::OK;
}

int ItemReader::readLine(std::string& line) {
  line.clear();
  std::uint8_t byte = 0;
  if (int error = next(byte); error != dos::OK) return error;
  for (;;) {
    if (byte == '\n') return dos::OK;
    if (byte == '\r') {
      finishLine();
      return dos::OK;
    }
    if (line.size() < MAX_ITEM) line.push_back(static_cast<char>(byte));
    const int error = next(byte);
    if (error == dos::INPUT_PAST_END) return dos::OK;
    if (error != dos::OK) return error;
  }
}

double numberValue(std::string_view text) {
  // The longest prefix of the form [sign] digits [. digits] [E|D [sign] digits].
  std::string number;
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool mantissa = false;
  while (i < text.size() && isDigit(text[i])) {
    number.push_back(text[i++]);
    mantissa = true;
  }
  if (i < text.size() && text[i] == '.') {
    number.push_back(text[i++]);
    while (i < text.size() && isDigit(text[i])) {
      number.push_back(text[i++]);
      mantissa = true;
    }
  }
  if (!mantissa) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent.push_back(text[j++]);
    const std::size_t digitsFrom = j;
    while (j < text.size() && isDigit(text[j])) exponent.push_back(text[j++]);
    if (j > digitsFrom) number += exponent;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc()) return 0;
  return negative ? -value : value;
}

std::string numberText(double value) {
  if (!std::isfinite(value)) value = 0;
  // 15 digits when they give the value back, so 0.07 is .07 and not .07000000000000001.
  std::string digits;
  for (int precision : {15, 16}) {
    std::array<char, 40> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                            std::chars_format::general, precision);
    digits.assign(buffer.data(), error == std::errc() ? end : buffer.data());
    if (numberValue(digits) == std::fabs(value)) break;
  }
  std::replace(digits.begin(), digits.end(), 'e', 'E');
  if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
  const bool negative = value < 0 && digits != "0";
  return (negative ? "-" : " ") + digits + " ";
}

int loadConfiguration(Disk& disk, Configuration& configuration) {
  int handle = 0;
  if (int error = disk.open(CONFIG_FILE, OpenMode::INPUT, handle); error != dos::OK) return error;
  Configuration read;
  double vatRate = 0;
  double beepOnMessage = 0;
  double messageAttribute = 0;
  ItemReader reader(disk, handle);
  int error = reader.readText(read.standardAddressFile);
  if (error == dos::OK) error = reader.readText(read.standardArticleFile);
  if (error == dos::OK) error = reader.readText(read.standardTextBlockFile);
  if (error == dos::OK) error = reader.readNumber(vatRate);
  if (error == dos::OK) error = reader.readNumber(beepOnMessage);
  if (error == dos::OK) error = reader.readNumber(messageAttribute);
  disk.close(handle);
  if (error != dos::OK) return error;

  // DOS ignores blanks at the end of a file name; a hand-edited line may carry some.
  read.standardAddressFile = withoutTrailingBlanks(read.standardAddressFile);
  read.standardArticleFile = withoutTrailingBlanks(read.standardArticleFile);
  read.standardTextBlockFile = withoutTrailingBlanks(read.standardTextBlockFile);
  read.vatRate = vatRate;
  read.beepOnMessage = toInt16(beepOnMessage);
  read.messageAttribute = toInt16(messageAttribute);
  configuration = read;
  return dos::OK;
}

int saveConfiguration(Disk& disk, const Configuration& configuration) {
  std::string text;
  for (const std::string& line :
       {configuration.standardAddressFile, configuration.standardArticleFile,
        configuration.standardTextBlockFile, numberText(configuration.vatRate),
        numberText(configuration.beepOnMessage), numberText(configuration.messageAttribute)}) {
    text += line;
    text += LINE_END;
  }
  text.push_back(END_BYTE);

  int handle = 0;
  if (int error = disk.open(CONFIG_FILE, OpenMode::REPLACE, handle); error != dos::OK) return error;
  if (int error = disk.write(handle, text); error != dos::OK) {
    disk.abandon(handle);
    return error;
  }
  return disk.close(handle);
}

}  // namespace zpa
