#include "calculator/Calculator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/Messages.h"
#include "base/NumberPattern.h"
#include "codepage/Cp437.h"
#include "platform/Key.h"
#include "platform/TextFormat.h"

namespace zpa {

namespace {

constexpr int LAST_COLUMN = TEXT_COLUMNS;
constexpr int RESULT_POSITIONS = 7;  // "#######.##"
constexpr int RESULT_DECIMALS = 2;
constexpr int POINT_OFFSET = 7;  // from the first cell of the picture to its point
constexpr int LAST_RESULT_START = 71;
constexpr int LAST_DATE_COLUMN = 69;  // the date takes 10 cells and the cursor moves on by 11
constexpr int DATE_STEP = 11;

bool isDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

// With the decimal comma a comma is a number character too.
bool isDigitOrPoint(std::uint8_t c, bool comma) {
  return isDigit(c) || c == '.' || (comma && c == ',');
}

bool isNumberCharacter(std::uint8_t c, bool comma) {
  return isDigitOrPoint(c, comma) || c == '-';
}

// A number of a German text, 1.234,56, as the decimal text the reader takes,
// 1234.56: a point followed by exactly three digits separates thousands, any
// other point is a decimal point (a text written with 12.50 still counts), and
// the comma is the decimal separator.
std::string withDecimalPoint(const std::string& collected) {
  std::string text;
  for (std::size_t i = 0; i < collected.size(); ++i) {
    const char c = collected[i];
    if (c == '.') {
      std::size_t digits = 0;
      while (i + 1 + digits < collected.size() &&
             isDigit(static_cast<std::uint8_t>(collected[i + 1 + digits])))
        ++digits;
      if (digits == 3) continue;
    }
    text.push_back(c == ',' ? '.' : c);
  }
  return text;
}

void appendTwoDigits(std::string& text, int value) {
  text.push_back(static_cast<char>('0' + value / 10 % 10));
  text.push_back(static_cast<char>('0' + value % 10));
}

}  // namespace

void Calculator::altKeyFunctions(std::uint8_t scan) {
  using keys::altLetterScan;
  if (scan == altLetterScan('S')) {
    sumColumn();
  } else if (scan == altLetterScan('M')) {
    taxOfSum();
  } else if (scan == altLetterScan('R')) {
    calculatorLine();
  } else if (scan == altLetterScan('P')) {
    takeNumber();
  } else if (scan == altLetterScan('A')) {
    writeResultAtCursor();
  } else if (scan == altLetterScan('D')) {
    insertDate();
  }
}

bool Calculator::checkResultRange(double x) {
  // NaN fails both comparisons and is refused with the rest.
  if (x >= LOWEST_RESULT && x <= HIGHEST_RESULT) return true;
  c_.messages.showMessage(msg::RESULT_TOO_LARGE);
  return false;
}

double Calculator::readNumberAt(int line, int column) const {
  const bool comma = c_.settings.decimalComma();
  std::string collected;
  // Leftwards the minus sign belongs to the number; rightwards it does not.
  for (int c = column; c >= 1 && isNumberCharacter(c_.buffer.charAt(line, c), comma); --c)
    collected.insert(collected.begin(), static_cast<char>(c_.buffer.charAt(line, c)));
  for (int c = column + 1; c <= LAST_COLUMN && isDigitOrPoint(c_.buffer.charAt(line, c), comma); ++c)
    collected.push_back(static_cast<char>(c_.buffer.charAt(line, c)));
  return leadingNumber(comma ? withDecimalPoint(collected) : collected);
}

void Calculator::writeAt(int row, int column, std::string_view text) {
  Console& console = c_.pc.console;
  const std::uint8_t attribute = console.attribute();
  for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) <= LAST_COLUMN; ++i)
    console.setCell(row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), attribute);
}

void Calculator::writeUtf8At(int row, int column, std::string_view utf8) {
  writeAt(row, column, cp437(utf8));
}

void Calculator::writeResultAtCursor() {
  const std::string text =
      c_.settings.decimalText(formatPicture(resultRegister, RESULT_POSITIONS, RESULT_DECIMALS));
  int start = std::clamp(c_.state.cursorColumn - POINT_OFFSET, 1, LAST_RESULT_START);
  // The wider "%" form stays in the cursor's line: it moves left so that it
  // ends in column 80 at the latest, instead of running on into the next row.
  const int width = static_cast<int>(text.size());
  if (start + width - 1 > LAST_COLUMN) start = std::max(1, LAST_COLUMN + 1 - width);
  Console& console = c_.pc.console;
  console.color(7, 0);
  writeAt(c_.state.cursorRow, start, text);
}

void Calculator::takeNumber() {
  const std::uint8_t atCursor = c_.pc.console.charAt(c_.state.cursorRow, c_.state.cursorColumn);
  if (!isNumberCharacter(atCursor, c_.settings.decimalComma())) {
    c_.messages.showMessage(msg::NO_NUMBER_FOUND);
    return;
  }
  c_.editor.storeWindow();
  const double x = readNumberAt(c_.state.currentLine, c_.state.cursorColumn);
  if (checkResultRange(x)) resultRegister = x;
}

void Calculator::sumColumn() {
  c_.editor.storeWindow();
  columnSum = 0;
  const int column = c_.state.cursorColumn;
  const bool comma = c_.settings.decimalComma();
  // The nearest line above with a digit or point in the column; lines on the
  // way (blank, letters, a rule of minus signs) are passed over.
  int line = c_.state.currentLine - 1;
  while (line >= 0 && !isDigitOrPoint(c_.buffer.charAt(line, column), comma)) --line;
  // From there upwards blank cells are skipped; anything else ends the column.
  for (; line >= 0; --line) {
    const std::uint8_t cell = c_.buffer.charAt(line, column);
    if (isDigitOrPoint(cell, comma)) {
      columnSum += readNumberAt(line, column);
    } else if (cell != ' ') {
      break;
    }
  }
  if (checkResultRange(columnSum)) {
    resultRegister = columnSum;
    writeResultAtCursor();
  }
}

void Calculator::taxOfSum() {
  const double tax = columnSum * c_.configuration.vatRate;
  // No range check here: a large tax is written in the wider "%" form. Only
  // a product that is no number at all (from an absurd rate) is refused.
  if (!std::isfinite(tax)) {
    c_.messages.showMessage(msg::RESULT_TOO_LARGE);
    return;
  }
  resultRegister = tax;
  writeResultAtCursor();
}

void Calculator::insertDate() {
  if (c_.state.cursorColumn > LAST_DATE_COLUMN) {
    c_.messages.showMessage(msg::DATE_TOO_FAR_RIGHT);
    return;
  }
  const DosDate& date = c_.pc.date;
  std::string text;
  appendTwoDigits(text, date.day());
  text.push_back('.');
  appendTwoDigits(text, date.month());
  text.push_back('.');
  text += std::to_string(date.year());
  c_.pc.console.color(7, 0);
  writeAt(c_.state.cursorRow, c_.state.cursorColumn, text);
  c_.state.cursorColumn += DATE_STEP;
}

}  // namespace zpa
