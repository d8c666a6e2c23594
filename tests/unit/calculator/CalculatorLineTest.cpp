#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CalculatorFixture.h"
#include "base/Messages.h"

namespace zpa::test {
namespace {

std::string at(int column, std::string_view text) {
  return std::string(static_cast<std::size_t>(column - 1), ' ') + std::string(text);
}

// Rows 23-25 as the calculator line draws them (the value as written in step 2).
std::string calculatorRow23(std::string_view value) {
  return std::string(" Rechnen :") + std::string(8, ' ') + "Wert = " + std::string(value);
}
std::string calculatorRow24() {
  return at(14, "Rechenart =     + - * /  (ohne <ENTER>)");
}
std::string calculatorRow25() {
  return at(16, "Eingabe =") + std::string(31, ' ') + "<ESC> Rechnen abbrechen";
}

class CalculatorLineTest : public CalculatorTest {
 protected:
  // Cursor on text line 3, column 20: a result goes into columns 13-22.
  void open(double value) {
    openText({{3, "Betrag:"}}, 3, 20);
    calculator().resultRegister = value;
  }
};

TEST_F(CalculatorLineTest, ReckonsOnTheBottomRowsAndWritesTheResult) {
  struct Case {
    double before;
    const char* keys;  // after Alt-R; \r Enter, \x1b Esc
    double after;
    std::string line3;
    int message;
  };
  const std::string untouched = "Betrag:";
  for (const Case& c : {
           Case{0, "c12.5\r*2\r", 25, "Betrag:     " + std::string("     25.00"), NO_MESSAGE},
           Case{7.25, "\r-0.25\r", 7, "Betrag:     " + std::string("      7.00"),
                NO_MESSAGE},  // Enter keeps the value
           Case{7.25, "\r-,25\r", 7, "Betrag:     " + std::string("      7.00"),
                NO_MESSAGE},  // comma typed as point
           Case{10, "\r/4\r", 2.5, "Betrag:     " + std::string("      2.50"), NO_MESSAGE},
           Case{1, "\r/3\r", 1.0 / 3.0, "Betrag:     " + std::string("      0.33"), NO_MESSAGE},
           Case{1.0 / 3.0, "\r*3\r", 0.9999, "Betrag:     " + std::string("      1.00"),
                NO_MESSAGE},  // 4 decimals shown
           Case{0, "c-999999.99\r+0\r", -999999.99, "Betrag:     " + std::string("-999999.99"), NO_MESSAGE},
           Case{0, "c-999999.99\r-0.01\r", -999999.99, untouched, msg::RESULT_TOO_LARGE},
           Case{5, "\r/0\r", 5, untouched, msg::RESULT_TOO_LARGE},                // division by zero
           Case{0, "c9999999\r+1\r", 9999999, untouched, msg::RESULT_TOO_LARGE},  // the typed value stays
           Case{0, "c9999999.99\r+0.0001\r", 9999999.99, untouched, msg::RESULT_TOO_LARGE},
           Case{42, "c3\x1b", 42, untouched, NO_MESSAGE},     // Esc in the value field
           Case{42, "c3\r\x1b", 3, untouched, NO_MESSAGE},    // Esc instead of an operator
           Case{42, "c3\r+4\x1b", 3, untouched, NO_MESSAGE},  // Esc in the input field
       }) {
    SCOPED_TRACE(c.keys);
    open(c.before);
    press({alt('R')});
    type(c.keys);
    edit();
    EXPECT_DOUBLE_EQ(calculator().resultRegister, c.after);
    EXPECT_EQ(line(3), c.line3);
    EXPECT_EQ(message(), c.message == NO_MESSAGE ? "" : messageText(c.message));
    EXPECT_EQ(state().cursorRow, 5);
    EXPECT_EQ(state().cursorColumn, 20);
  }
}

TEST_F(CalculatorLineTest, ShowsItsLineAndTheValueInTheField) {
  open(5);
  press({alt('R')});
  edit();  // the keys run out in the value field
  EXPECT_EQ(row(23), calculatorRow23("5.0000      ") + std::string(43, ' '));  // the field left-aligns it
  EXPECT_EQ(trimmed(row(24)), calculatorRow24());
  EXPECT_EQ(trimmed(row(25)), calculatorRow25());
  EXPECT_EQ(console().attrAt(23, 26), 0x70);
  EXPECT_EQ(console().attrAt(25, 56), 0x70);
  EXPECT_EQ(console().attrAt(25, 60), 0x70);
  EXPECT_EQ(console().attrAt(25, 61), 0x07);
  EXPECT_EQ(console().attrAt(25, 62), 0x07);
  EXPECT_EQ(console().attrAt(24, 14), 0x07);
  EXPECT_EQ(console().cursorRow(), 23);
  EXPECT_EQ(console().cursorColumn(), 26);
}

TEST_F(CalculatorLineTest, WaitsForTheOperatorInAnInverseCell) {
  open(5);
  press({alt('R')});
  type("\r");
  edit();
  EXPECT_EQ(cells(23, 26, 37), "      5.0000");
  EXPECT_EQ(console().attrAt(23, 26), 0x07);
  EXPECT_EQ(console().attrAt(24, 26), 112);
  EXPECT_EQ(console().charAt(24, 26), ' ');
  EXPECT_EQ(console().cursorRow(), 24);
  EXPECT_EQ(console().cursorColumn(), 26);
  EXPECT_TRUE(console().cursorVisible());
}

TEST_F(CalculatorLineTest, AWrongOperatorKeyIsRefusedAndReadAgain) {
  open(2);
  press({alt('R')});
  type("\rx");
  press({fkey(1)});
  edit();
  EXPECT_EQ(message(), messageText(msg::CHARACTER_NOT_ALLOWED));
  EXPECT_EQ(console().attrAt(24, 26), 112);
  EXPECT_EQ(console().cursorRow(), 24);
  EXPECT_EQ(console().cursorColumn(), 26);
  // Afresh, as the run above ended inside the calculator line.
  open(2);
  press({alt('R')});
  type("\rx");
  press({fkey(1)});
  type("*");
  edit();
  EXPECT_EQ(cells(24, 26, 26), "*");
  EXPECT_EQ(console().attrAt(24, 26), 0x07);
  EXPECT_EQ(console().cursorRow(), 25);  // in the input field
  open(2);
  press({alt('R')});
  type("\rx*3\r");
  edit();
  EXPECT_DOUBLE_EQ(calculator().resultRegister, 6);
  EXPECT_EQ(line(3), "Betrag:     " + std::string("      6.00"));
  EXPECT_EQ(message(), "");
}

TEST_F(CalculatorLineTest, LeavingTheInputFieldOtherwiseStillReckons) {
  // Up with an empty field: the field is left without its check, its number is 0.
  open(5);
  press({alt('R')});
  type("\r*");
  press({Key::extended(keys::SCAN_UP)});
  edit();
  EXPECT_DOUBLE_EQ(calculator().resultRegister, 0);
  EXPECT_EQ(line(3), "Betrag:     " + std::string("      0.00"));
}

TEST_F(CalculatorLineTest, TheEditorHeaderComesBackAndTheCursorShapeToo) {
  open(5);
  press({Key::extended(keys::SCAN_INS)});
  edit();
  const std::string header23 = row(23);
  const std::string header24 = row(24);
  const std::string header25 = row(25);
  for (const char* keys : {"\r+1\r", "\x1b", "\r\x1b", "\r/0\r"}) {
    SCOPED_TRACE(keys);
    press({alt('R')});
    type(keys);
    edit();
    EXPECT_EQ(row(23), header23);
    EXPECT_EQ(row(24), header24);
    EXPECT_EQ(row(25), header25);
    EXPECT_EQ(state().insertMode, 1);
    EXPECT_EQ(console().cursorStart(), rig().pages.insertCursor.start);
    EXPECT_EQ(console().cursorEnd(), rig().pages.insertCursor.end);
    EXPECT_EQ(console().cursorRow(), 5);
    EXPECT_EQ(console().cursorColumn(), 20);
  }
}

TEST_F(CalculatorLineTest, AWideValueIsCutAtTheEndOfItsRow) {
  open(1e70);  // only Alt-M can leave such a value
  press({alt('R')});
  type("\r");
  edit();
  EXPECT_EQ(cells(23, 26, 28), "%10");
  EXPECT_EQ(cells(23, 78, 80), "000");
  EXPECT_EQ(cells(24, 1, 13), std::string(13, ' '));  // nothing ran on into the next row
}

}  // namespace
}  // namespace zpa::test
