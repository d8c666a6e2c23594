#include "base/Configuration.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include "base/Text.h"
#include "platform/DosError.h"
#include "platform/DosText.h"

namespace zpa {

namespace {

constexpr std::string_view CONFIG_FILE = "CONFIG.ZPA";
// The longest text item or line kept: BASIC's longest string.
constexpr std::size_t MAX_ITEM = 32767;
constexpr std::size_t MAX_ITEM_FILE = 1 << 20;
// BASIC's error for a number too large to hold; the error handler shows it as
// an unknown error, the start-up as a configuration that cannot be read.
constexpr int OVERFLOW = 6;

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

// The value of the longest prefix of the form [sign] digits [. digits]
// [E|D [sign] digits], taken one character at a time so that a number of any
// length needs no more memory than a double's digits: beyond MAX_DIGITS
// significant digits only the place value counts. A value beyond a double is
// infinite (out of range); one below the smallest is 0.
class NumberScanner {
 public:
  // False once c no longer continues the number; later characters do not count.
  bool take(char c) {
    switch (part_) {
      case Part::START:
        part_ = Part::INTEGER;
        if (c == '+' || c == '-') {
          negative_ = c == '-';
          return true;
        }
        return take(c);
      case Part::INTEGER:
        if (isDigit(c)) {
          digit(c, false);
          return true;
        }
        if (c == '.') {
          part_ = Part::FRACTION;
          return true;
        }
        return exponentMark(c);
      case Part::FRACTION:
        if (isDigit(c)) {
          digit(c, true);
          return true;
        }
        return exponentMark(c);
      case Part::EXPONENT_START:
        if (c == '+' || c == '-') {
          exponentNegative_ = c == '-';
          part_ = Part::EXPONENT_SIGN;
          return true;
        }
        [[fallthrough]];
      case Part::EXPONENT_SIGN:
      case Part::EXPONENT:
        if (!isDigit(c)) return stop();
        part_ = Part::EXPONENT;
        exponent_ = std::min(exponent_ * 10 + (c - '0'), EXPONENT_LIMIT);
        return true;
      case Part::DONE:
        return false;
    }
    return false;
  }

  double value() const {
    if (!mantissa_) return 0;
    if (count_ == 0) return negative_ ? -0.0 : 0.0;
    // The value is digits_ x 10^power, with its leading digit at place count_ + power.
    const long long power = scale_ + (exponentNegative_ ? -exponent_ : exponent_);
    const long long order = static_cast<long long>(count_) + power;
    double magnitude = 0;
    if (order > MAX_ORDER) {
      magnitude = std::numeric_limits<double>::infinity();
    } else if (order >= MIN_ORDER) {
      std::array<char, MAX_DIGITS + 24> text{};
      std::copy_n(digits_.begin(), count_, text.begin());
      char* end = text.data() + count_;
      *end++ = 'e';
      end = std::to_chars(end, text.data() + text.size(), power).ptr;
      const auto [stop, error] = std::from_chars(text.data(), end, magnitude);
      if (error == std::errc::result_out_of_range)
        magnitude = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
      else if (error != std::errc())
        magnitude = 0;
    }
    return negative_ ? -magnitude : magnitude;
  }

 private:
  enum class Part { START, INTEGER, FRACTION, EXPONENT_START, EXPONENT_SIGN, EXPONENT, DONE };
  // More digits than any double needs to be read correctly rounded.
  static constexpr std::size_t MAX_DIGITS = 800;
  static constexpr long long EXPONENT_LIMIT = 1'000'000'000;
  // Places of the leading digit beyond which a value surely is infinite or 0.
  static constexpr long long MAX_ORDER = 400;
  static constexpr long long MIN_ORDER = -400;

  void digit(char c, bool fraction) {
    mantissa_ = true;
    if (count_ == 0 && c == '0') {
      if (fraction) --scale_;  // a leading zero behind the point only moves the place
      return;
    }
    if (count_ < MAX_DIGITS) {
      digits_[count_++] = c;
      if (fraction) --scale_;
    } else if (!fraction) {
      ++scale_;  // a dropped digit before the point still counts a place
    }
  }
  bool exponentMark(char c) {
    if (mantissa_ && (c == 'E' || c == 'e' || c == 'D' || c == 'd')) {
      part_ = Part::EXPONENT_START;
      return true;
    }
    return stop();
  }
  bool stop() {
    // A mark without digits behind it ("3E") is not part of the number.
    if (part_ == Part::EXPONENT_START || part_ == Part::EXPONENT_SIGN) exponentNegative_ = false;
    part_ = Part::DONE;
    return false;
  }

  Part part_ = Part::START;
  bool negative_ = false;
  bool mantissa_ = false;
  std::array<char, MAX_DIGITS> digits_{};
  std::size_t count_ = 0;
  long long scale_ = 0;
  bool exponentNegative_ = false;
  long long exponent_ = 0;
};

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
  // The item's characters go to the scanner as they come: a number item of
  // any length takes no memory.
  NumberScanner scanner;
  bool scanning = true;
  bool atEnd = false;
  while (byte != ' ' && byte != ',' && byte != '\r' && byte != '\n') {
    if (scanning) scanning = scanner.take(static_cast<char>(byte));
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
  value = scanner.value();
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
  NumberScanner scanner;
  for (char c : text) {
    if (!scanner.take(c)) break;
  }
  return scanner.value();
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
  static_cast<void>(disk.close(handle));  // read only: its closing has nothing to fail
  if (error != dos::OK) return error;
  // A number beyond a double cannot be a setting: the file is refused as one
  // that cannot be read, rather than taken as 0 or the largest value.
  for (double number : {vatRate, beepOnMessage, messageAttribute}) {
    if (!std::isfinite(number)) return OVERFLOW;
  }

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
    text += DOS_LINE_END;
  }
  text.push_back(DOS_END_BYTE);

  int handle = 0;
  if (int error = disk.open(CONFIG_FILE, OpenMode::REPLACE, handle); error != dos::OK) return error;
  if (int error = disk.write(handle, text); error != dos::OK) {
    disk.abandon(handle);
    return error;
  }
  return disk.close(handle);
}

}  // namespace zpa
