/*
 * Pins down how doubles become fixed-width text and how the number at the start of a text is read,
 * using tables of inputs and exact results. formatPicture is run in two shapes, 7,2 and 7,4, and
 * then with infinity and NaN. leadingNumber and roundedDecimal are tested on their own, and no
 * test depends on another.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/NumberPattern.h"

namespace zpa {
namespace {

TEST(NumberPattern, ResultPictureOfTenCells) {
  struct Case {
    double value;
    const char* text;
  };
  // Seven cells stand before the point and the sign uses one of them: -999999.99 just fits, while
  // -1000000 gets a % in front and is printed in full. Rounding comes before this check, so
  // 9999999.995 becomes 10000000.00 and overflows. 2.675 and 1.005 lie just below the half in
  // binary and must still round up.
  for (const Case& c : {
           Case{15.5, "     15.50"},
           Case{0, "      0.00"},
           Case{0.5, "      0.50"},
           Case{-0.5, "     -0.50"},
           Case{123.456, "    123.46"},
           Case{-123.454, "   -123.45"},
           Case{100.25 * 0.14, "     14.04"},  // 14.035000000000002
           Case{2.675, "      2.68"},          // held as 2.67499999...
           Case{1.005, "      1.01"},
           Case{-2.675, "     -2.68"},  // half away from zero
           Case{0.994, "      0.99"},
           Case{0.995, "      1.00"},
           Case{-0.001, "      0.00"},  // a rounded zero has no sign
           Case{-999999.99, "-999999.99"},
           Case{9999999.99, "9999999.99"},
           Case{1234567, "1234567.00"},
           Case{10000000, "%10000000.00"},
           Case{-1000000, "%-1000000.00"},
           Case{9999999.995, "%10000000.00"},
           Case{123456789.125, "%123456789.13"},
           Case{1e20, "%100000000000000000000.00"},
       }) {
    EXPECT_EQ(formatPicture(c.value, 7, 2), c.text) << c.value;
  }
}

TEST(NumberPattern, CalculatorLinePictureOfTwelveCells) {
  struct Case {
    double value;
    const char* text;
  };
  // The limit before the point is again seven cells. -0.00005 keeps its sign because it rounds to
  // 0.0001 and not to zero.
  for (const Case& c : {
           Case{5, "      5.0000"},
           Case{0, "      0.0000"},
           Case{123.45, "    123.4500"},
           Case{1.0 / 3.0, "      0.3333"},
           Case{2.0 / 3.0, "      0.6667"},
           Case{-0.00005, "     -0.0001"},
           Case{-999999.9999, "-999999.9999"},
           Case{9999999.9999, "9999999.9999"},
           Case{13999999.86, "%13999999.8600"},
       }) {
    EXPECT_EQ(formatPicture(c.value, 7, 4), c.text) << c.value;
  }
}

TEST(NumberPattern, NoNumberAtAllIsMarkedNotPrinted) {
  // The stars fill the picture's width, 7 + 1 + 2 = 10, and infinity and NaN look alike.
  EXPECT_EQ(formatPicture(std::numeric_limits<double>::infinity(), 7, 2), "%**********");
  EXPECT_EQ(formatPicture(std::numeric_limits<double>::quiet_NaN(), 7, 2), "%**********");
}

TEST(NumberPattern, LeadingNumber) {
  struct Case {
    const char* text;
    double value;
    // Rows that leave this out run with the plus sign refused, which is why "+5" gives 0.
    PlusSign plus = PlusSign::REFUSED;
  };
  // Leading blanks are skipped and at most one sign is taken, so "--4" and "+-2" give 0. The long
  // row of nines shows that the digits must not be gathered in an integer, which would overflow.
  for (const Case& c : {
           Case{"123.45", 123.45},
           Case{"+5", 0},
           Case{"  +5.5", 5.5, PlusSign::ALLOWED},
           Case{"-2.5", -2.5, PlusSign::ALLOWED},
           Case{"+-2", 0, PlusSign::ALLOWED},
           Case{"19.99", 19.99, PlusSign::ALLOWED},
           Case{"12.5.3", 12.5},
           Case{"--4", 0},
           Case{"-4", -4},
           Case{"-.5", -0.5},
           Case{".25", 0.25},
           Case{"5.", 5},
           Case{".", 0},
           Case{"-", 0},
           Case{"", 0},
           Case{"4-5", 4},
           Case{"  7.2500", 7.25},
           Case{"007", 7},
           Case{"x1", 0},
           Case{"99999999999999999999999999999999999999999999999999999999999999999999999999999999", 1e80},
       }) {
    EXPECT_DOUBLE_EQ(leadingNumber(c.text, c.plus), c.value) << c.text;
  }
}

TEST(NumberPattern, RoundedDecimal) {
  EXPECT_EQ(roundedDecimal(0.0004, 4), "0.0004");
  EXPECT_EQ(roundedDecimal(0.00004, 4), "0.0000");
  EXPECT_EQ(roundedDecimal(0.00005, 4), "0.0001");
  // The carry may add a digit: 99.995 becomes 100.00.
  EXPECT_EQ(roundedDecimal(99.995, 2), "100.00");
  // The result has no sign, and with 0 decimals no point either.
  EXPECT_EQ(roundedDecimal(-7.5, 0), "8");
  EXPECT_EQ(roundedDecimal(1e-300, 2), "0.00");
}

}  // namespace
}  // namespace zpa
