/*
 * Converts between doubles and decimal text. On the way out, formatPicture deals with sign, width
 * and non-finite values and takes its digits from roundedDecimal, which rounds on a digit string
 * rather than by binary arithmetic. On the way in, leadingNumber gathers the characters of a
 * number and converts them together. No state is kept between calls.
 */
#include "base/NumberPattern.h"

#include <array>
#include <charconv>
#include <cmath>

namespace zpa {

namespace {

constexpr int SIGNIFICANT = 15;  // what a double holds for certain

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Adds one to a string of decimal digits.
void increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  // Reached when all digits were 9 (99 is now 00 and becomes 100) or the string was empty, which
  // gives 1.
  digits.insert(digits.begin(), '1');
}

}  // namespace

std::string roundedDecimal(double value, int decimals) {
  // d.dddddddddddddde+XX: the 15 significant digits and the power of ten of the first.
  std::array<char, 40> text{};
  const auto written = std::to_chars(text.data(), text.data() + text.size(), std::fabs(value),
                                     std::chars_format::scientific, SIGNIFICANT - 1);
  const std::string_view scientific(text.data(), static_cast<std::size_t>(written.ptr - text.data()));
  const std::size_t e = scientific.find('e');
  std::string significant;
  for (char c : scientific.substr(0, e))
    if (isDigit(c)) significant.push_back(c);
  int exponent = 0;
  const std::string_view power = scientific.substr(e + 1);
  // from_chars accepts no plus sign, so the one in e+01 is skipped.
  const char* from = power.data() + (power.front() == '+' ? 1 : 0);
  std::from_chars(from, power.data() + power.size(), exponent);

  // The value times 10^decimals, rounded to a whole number: its first `keep` digits.
  const int keep = exponent + 1 + decimals;
  std::string scaled;
  if (keep >= SIGNIFICANT) {
    scaled = significant + std::string(static_cast<std::size_t>(keep - SIGNIFICANT), '0');
  } else if (keep >= 0) {
    // For 14.035 with two decimals the exponent is 1 and keep is 4: 1403 stays and the next digit,
    // 5, raises it to 1404. For 0.005 keep is 0: nothing stays, but the 5 still carries in a 1,
    // giving 0.01.
    scaled = significant.substr(0, static_cast<std::size_t>(keep));
    if (significant[static_cast<std::size_t>(keep)] >= '5') increment(scaled);
  }
  const std::size_t first = scaled.find_first_not_of('0');
  scaled.erase(0, first == std::string::npos ? scaled.size() : first);
  // A value rounded to nothing is empty here and is padded to 000, so that a digit stands before
  // the point.
  if (scaled.size() < static_cast<std::size_t>(decimals) + 1)
    scaled.insert(0, static_cast<std::size_t>(decimals) + 1 - scaled.size(), '0');
  if (decimals > 0) scaled.insert(scaled.size() - static_cast<std::size_t>(decimals), 1, '.');
  return scaled;
}

std::string formatPicture(double value, int positions, int decimals) {
  const auto width =
      static_cast<std::size_t>(positions) + static_cast<std::size_t>(decimals > 0 ? 1 + decimals : 0);
  // This must precede roundedDecimal, which needs digits and an exponent to parse.
  if (!std::isfinite(value)) return "%" + std::string(width, '*');
  std::string text = roundedDecimal(value, decimals);
  if (value < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(0, 1, '-');
  if (text.size() > width) return "%" + text;
  return std::string(width - text.size(), ' ') + text;
}

double leadingNumber(std::string_view text, PlusSign plus) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  std::string number;
  if (text[i] == '-') {
    number.push_back(text[i++]);
  } else if (text[i] == '+' && plus == PlusSign::ALLOWED) {
    // The plus is passed over, not copied, because from_chars would refuse it.
    ++i;
  }
  bool digits = false;
  bool point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (isDigit(c)) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number.push_back(c);
  }
  if (!digits) return 0;
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  return error == std::errc() ? value : 0;
}

}  // namespace zpa
