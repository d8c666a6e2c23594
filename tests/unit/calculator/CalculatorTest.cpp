/*
 * Drives the calculator's Alt commands through the real editing loop and checks the text, the
 * registers, the cursor and the message line. A test usually opens a text, queues keys and lets
 * edit() run until the keys are used up; line() then copies the window into the buffer before
 * reading it. Two registers link the commands: Alt-S leaves columnSum for Alt-M, and
 * resultRegister is what Alt-A writes. Opening a text sets neither register nor the tax rate, so
 * cases that depend on them assign them first.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "CalculatorFixture.h"
#include "base/Messages.h"

namespace zpa::test {
namespace {

// text placed so that it begins in column `column`
std::string at(int column, std::string_view text) {
  // Columns count from 1, so column 1 adds no blanks; a column below 1 would turn into a huge
  // unsigned length. at(8, "123.45") fills columns 8 to 13.
  return std::string(static_cast<std::size_t>(column - 1), ' ') + std::string(text);
}

// ------------------------------------------------------------- Alt-P: take a number

TEST_F(CalculatorTest, AltPTakesTheNumberUnderTheCursor) {
  struct Case {
    std::string text;
    int column;
    double register_;  // afterwards; it was 42 before
    int message;
  };
  // The accepted range, -999999.99 to 9999999.99, is what fits the ten cells of a result: seven
  // places, the point and two decimals, with a minus sign taking one of the places. Hence 12345678
  // and -1000000 are both refused.
  const std::vector<Case> cases = {
      {at(8, "123.45"), 10, 123.45, NO_MESSAGE},  // digits left and right of the cursor
      {at(8, "123.45"), 8, 123.45, NO_MESSAGE},
      {at(8, "123.45"), 13, 123.45, NO_MESSAGE},
      {at(8, "123.45"), 11, 123.45, NO_MESSAGE},    // on the point
      {"Preis: -12.50 EUR", 8, -12.5, NO_MESSAGE},  // on the minus sign
      {"Preis: -12.50 EUR", 12, -12.5, NO_MESSAGE},
      {"Summe 12.5.3", 9, 12.5, NO_MESSAGE},  // the number the characters begin with
      {"--4", 3, 0, NO_MESSAGE},              // two minus signs begin no number
      {"x.5y", 2, 0.5, NO_MESSAGE},
      {"5-3", 1, 5, NO_MESSAGE},            // rightwards a minus sign ends the number
      {"5-3", 3, 5, NO_MESSAGE},            // leftwards it is collected: "5-3" begins with 5
      {"Preis - netto", 7, 0, NO_MESSAGE},  // a dash alone is no number but no message either
      {"Artikel", 3, 42, msg::NO_NUMBER_FOUND},
      {"", 5, 42, msg::NO_NUMBER_FOUND},
      {"12345678", 4, 42, msg::RESULT_TOO_LARGE},  // too large: the register keeps its value
      {"-1000000", 4, 42, msg::RESULT_TOO_LARGE},
      {"-999999.99", 1, -999999.99, NO_MESSAGE},
      {"9999999.99", 10, 9999999.99, NO_MESSAGE},
      {at(75, "1234.5"), 80, 1234.5, NO_MESSAGE},  // the number runs to the last column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " @" + std::to_string(c.column));
    openText({{3, c.text}}, 3, c.column);
    // The 42 separates two outcomes: a lone dash stores 0, while a text without any number leaves
    // the register untouched.
    calculator().resultRegister = 42;
    press({alt('P')});
    edit();
    EXPECT_DOUBLE_EQ(calculator().resultRegister, c.register_);
    EXPECT_EQ(message(), c.message == NO_MESSAGE ? "" : messageText(c.message));
    EXPECT_EQ(line(3), c.text);  // nothing is written into the text
    EXPECT_EQ(state().cursorColumn, c.column);
  }
}

// ------------------------------------------------------------- Alt-S: sum of a column

struct SumCase {
  // Besides describing the case, this text is turned into the test's name, so it must stay unique
  // once blanks and punctuation are gone.
  const char* what;
  std::vector<TextLine> above;  // lines of the text above the cursor line
  int cursorLine;
  int column;
  std::string written;  // the cursor line afterwards
  double register_;     // it was 42 before
  // Kept apart from register_ because a sum that is too large still lands in columnSum while the
  // result register keeps its old value.
  double columnSum;
  int message;
};

// GoogleTest finds this by its name and parameter type and prints the short description instead of
// the raw bytes of the struct.
void PrintTo(const SumCase& c, std::ostream* out) {
  *out << c.what;
}

// CalculatorTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class AltSTest : public CalculatorTest, public ::testing::WithParamInterface<SumCase> {};

TEST_P(AltSTest, AddsUpTheColumnAboveTheCursor) {
  const SumCase& c = GetParam();
  SCOPED_TRACE(c.what);
  // openText takes an initializer list, which a vector cannot supply, so the text is opened empty
  // and the lines go into the buffer afterwards. The window must then be drawn again: line()
  // copies the window back into the buffer, and a stale empty window would wipe out the lines.
  openText({}, c.cursorLine, c.column);
  for (const TextLine& l : c.above) buffer().setLineText(l.first, l.second);
  editor().showWindow();
  calculator().resultRegister = 42;
  press({alt('S')});
  edit();
  EXPECT_EQ(line(c.cursorLine), c.written);
  EXPECT_DOUBLE_EQ(calculator().resultRegister, c.register_);
  EXPECT_DOUBLE_EQ(calculator().columnSum, c.columnSum);
  EXPECT_EQ(message(), c.message == NO_MESSAGE ? "" : messageText(c.message));
  EXPECT_EQ(state().cursorColumn, c.column);
  // Adding up may only read the lines above, so each must come back exactly as it was put in.
  for (const TextLine& l : c.above) EXPECT_EQ(line(l.first), l.second);
}

// The search runs upwards from the cursor line. Until the first number is found it passes over
// anything; after that blank lines are skipped, but a letter or minus sign in the cursor column
// ends the sum. A number counts if any of its characters lies in that column: with the cursor in
// column 8, "12.5" in columns 5 to 8, "7" in column 8 and "0.25" in columns 6 to 9 give 19.75. The
// result starts seven columns left of the cursor, which puts its point in the cursor column.
INSTANTIATE_TEST_SUITE_P(
    Columns, AltSTest,
    ::testing::Values(
        // Nearest first: 10.00, an empty line, 5.50; above them a letter in the column.
        SumCase{
            "blank line skipped, letter ends",
            {{0, at(20, "12.00")}, {1, at(20, "Summe")}, {2, at(20, " 5.50")}, {3, ""}, {4, at(20, "10.00")}},
            5,
            22,
            resultLine("     15.50", 15),
            15.5,
            15.5,
            NO_MESSAGE},
        SumCase{"first line of the text", {}, 0, 30, resultLine("      0.00", 23), 0, 0, NO_MESSAGE},
        SumCase{"nothing above", {{0, "Brief"}}, 4, 30, resultLine("      0.00", 23), 0, 0, NO_MESSAGE},
        // Searching for the first number passes over letters and a rule of minus signs.
        SumCase{"rule and words passed over",
                {{0, at(10, "10.00")}, {1, at(10, " 5.50")}, {2, at(10, "-----")}, {3, at(10, "Summe")}},
                4,
                12,
                resultLine("     15.50", 5),
                15.5,
                15.5,
                NO_MESSAGE},
        SumCase{"a letter inside the column ends it",
                {{0, at(10, "100.00")},
                 {1, at(10, "Zwischensumme")},
                 {2, at(10, "  1.00")},
                 {3, at(10, "  2.00")}},
                4,
                13,
                resultLine("      3.00", 6),
                3,
                3,
                NO_MESSAGE},
        SumCase{"a minus sign in the column ends it too",
                {{0, at(10, "100.00")}, {1, at(10, "  -----")}, {2, at(10, "  1.00")}},
                3,
                13,
                resultLine("      1.00", 6),
                1,
                1,
                NO_MESSAGE},
        SumCase{"minus sign left of the digits belongs to the number",
                {{0, at(10, " 12.00")}, {1, at(10, " -5.00")}},
                2,
                13,
                resultLine("      7.00", 6),
                7,
                7,
                NO_MESSAGE},
        SumCase{"numbers not aligned: each one the column touches",
                {{0, at(5, "12.5")}, {1, at(8, "7")}, {2, at(6, "0.25")}},
                3,
                8,
                resultLine("     19.75", 1),
                19.75,
                19.75,
                NO_MESSAGE},
        SumCase{"sum too large: nothing written, the sum is kept",
                {{0, at(10, "9999999.00")}, {1, at(10, "      1.00")}},
                2,
                17,
                "",
                42,
                10000000,
                msg::RESULT_TOO_LARGE},
        SumCase{"largest sum accepted",
                {{0, at(10, "9999998.99")}, {1, at(10, "      1.00")}},
                2,
                17,
                resultLine("9999999.99", 10),
                9999999.99,
                9999999.99,
                NO_MESSAGE},
        SumCase{"smallest sum accepted",
                {{0, at(10, "-999998.99")}, {1, at(10, "     -1.00")}},
                2,
                17,
                resultLine("-999999.99", 10),
                -999999.99,
                -999999.99,
                NO_MESSAGE}),
    [](const ::testing::TestParamInfo<SumCase>& caseInfo) {
      // "a letter inside the column ends it" -> aLetterInsideTheColumnEndsIt
      std::string name;
      bool up = false;
      for (const char* p = caseInfo.param.what; *p; ++p) {
        // The cast is needed because isalnum is undefined for negative char values.
        if (std::isalnum(static_cast<unsigned char>(*p))) {
          name += up ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
          up = false;
        } else {
          // A separator makes the next letter a capital only once the name has begun, so the first
          // letter stays small. Several separators in a row, such as a colon and a blank, act as
          // one.
          up = !name.empty();
        }
      }
      // GoogleTest wants parameter names that are unique, not empty and made of letters and
      // digits, which is why everything else is dropped.
      return name;
    });

TEST_F(CalculatorTest, AltSWritesOverTheTenCellsOfTheCursorLine) {
  // The cursor in column 11 puts the ten cells in columns 4 to 13, so the letters d to m go. The
  // six leading blanks of the result overwrite text just as its digits do.
  openText({{0, at(10, "1.25")}, {1, "abcdefghijklmnopqrstuvwxyz"}}, 1, 11);
  press({alt('S')});
  edit();
  EXPECT_EQ(line(1), "abc      1.25nopqrstuvwxyz");
  EXPECT_EQ(line(0), at(10, "1.25"));
}

TEST_F(CalculatorTest, AltSReadsTheLinesOutsideTheWindowFromTheBuffer) {
  openText({{0, at(20, "100.00")}, {1, at(20, "  0.50")}, {40, at(20, " 20.00")}}, 45, 23, 30);
  ASSERT_EQ(state().cursorRow, 17);
  // A number typed into the window just now is part of the sum too.
  press({Key::extended(keys::SCAN_UP)});
  // Typing moves the cursor on to column 24, so after Down a Left is needed to return to column
  // 23. The sum is then 3 + 20 + 0.50 + 100 = 123.50.
  type("3");
  press({Key::extended(keys::SCAN_DOWN), Key::extended(keys::SCAN_LEFT), alt('S')});
  edit();
  EXPECT_EQ(line(44), at(23, "3"));
  EXPECT_EQ(line(45), at(16, "    123.50"));
  EXPECT_DOUBLE_EQ(calculator().resultRegister, 123.5);
}

// ------------------------------------------------------------- Alt-M: tax of the sum

TEST_F(CalculatorTest, AltMWritesTheTaxOfTheLastSum) {
  struct Case {
    double rate;
    double sum;
    std::string cells;  // the ten (or more) cells from column 13
  };
  for (const Case& c : {
           Case{0.14, 100, "     14.00"},
           Case{0.19, 100.25, "     19.05"},  // 19.0475
           Case{0.14, 100.25, "     14.04"},  // 14.035: half a cent rounds up
           Case{0.14, -50, "     -7.00"},
           Case{0.14, 0, "      0.00"},
           // No range check: the wider form runs on to the right.
           Case{10, 9999999.99, "%99999999.90"},
           Case{0.14, 100000000, "%14000000.00"},
       }) {
    SCOPED_TRACE(c.cells);
    // With the cursor in column 20 the result starts in column 13, after the eight letters of the
    // word and four blanks.
    openText({{2, "Rechnung"}}, 2, 20);
    rig().configuration.vatRate = c.rate;
    calculator().columnSum = c.sum;
    press({alt('M')});
    edit();
    EXPECT_EQ(line(2), "Rechnung    " + c.cells);
    // The register takes the unrounded product: for 100.25 at 0.19 it holds 19.0475 while the text
    // shows 19.05.
    EXPECT_DOUBLE_EQ(calculator().resultRegister, c.sum * c.rate);
    EXPECT_EQ(message(), "");
  }
}

TEST_F(CalculatorTest, AltMWithoutASumGivesZeroAndAfterAltSTheTaxOfIt) {
  openText({{0, at(10, "100.00")}}, 1, 13);
  // No sum has been taken yet, so columnSum is still 0 and the tax is written as 0.00.
  press({alt('M')});
  edit();
  EXPECT_EQ(line(1), resultLine("      0.00", 6));
  press({alt('S'), Key::extended(keys::SCAN_DOWN), alt('M')});
  edit();
  EXPECT_EQ(line(1), resultLine("    100.00", 6));
  EXPECT_EQ(line(2), resultLine("     14.00", 6));
  EXPECT_DOUBLE_EQ(calculator().resultRegister, 14);
}

TEST_F(CalculatorTest, AltMUsesTheSumAnAltSRefused) {
  openText({{0, at(10, "99999999.00")}}, 1, 18);
  press({alt('S')});
  edit();
  EXPECT_EQ(message(), messageText(msg::RESULT_TOO_LARGE));
  EXPECT_EQ(line(1), "");
  // One percent of 99999999 is 999999.99, which fits the ten cells, so the line shows that the
  // refused sum was still used.
  rig().configuration.vatRate = 0.01;
  press({alt('M')});
  edit();
  EXPECT_EQ(line(1), resultLine(" 999999.99", 11));
}

TEST_F(CalculatorTest, AltMRefusesATaxThatIsNoNumber) {
  openText({{1, "Text"}}, 1, 20);
  // The product of 1e300 and 1e100 is beyond a double and becomes infinite. Such a tax is refused,
  // whereas one that is merely too wide is written in its longer form.
  rig().configuration.vatRate = 1e300;
  calculator().columnSum = 1e100;  // a refused sum of long digit strings
  calculator().resultRegister = 42;
  press({alt('M')});
  edit();
  EXPECT_EQ(message(), messageText(msg::RESULT_TOO_LARGE));
  EXPECT_EQ(line(1), "Text");
  EXPECT_DOUBLE_EQ(calculator().resultRegister, 42);
}

// ------------------------------------------------------------- Alt-A: write the result

TEST_F(CalculatorTest, AltAPutsThePointInTheCursorColumnWhereItCan) {
  struct Case {
    int column;
    int start;  // first of the ten cells
  };
  // The start is the cursor column less 7, held between 1 and 71 so that all ten cells stay on the
  // line. Column 9 gives 2 and column 40 gives 33; column 3 would give -4 and is raised to 1, and
  // column 80 would give 73 and is lowered to 71.
  for (const Case& c : {Case{1, 1}, Case{3, 1}, Case{8, 1}, Case{9, 2}, Case{40, 33}, Case{78, 71},
                        Case{79, 71}, Case{80, 71}}) {
    SCOPED_TRACE(c.column);
    // Both lines are filled to the last column so that any cell written outside the ten, or run
    // over into the next line, would show.
    openText({{5, std::string(80, '=')}, {6, std::string(80, '=')}}, 5, c.column);
    calculator().resultRegister = 1234.5;
    press({alt('A')});
    edit();
    std::string expected(80, '=');
    expected.replace(static_cast<std::size_t>(c.start - 1), 10, "   1234.50");
    EXPECT_EQ(line(5), expected);
    EXPECT_EQ(line(6), std::string(80, '='));
    EXPECT_EQ(state().cursorColumn, c.column);
    EXPECT_EQ(console().attrAt(state().cursorRow, c.start), 7);
  }
}

TEST_F(CalculatorTest, AltAKeepsTheWideFormInsideTheCursorLine) {
  struct Case {
    int column;
    int start;
  };
  // The wide form takes 12 cells, a % and eight digits before the point, so its last possible
  // start is 80 - 12 + 1 = 69. Column 76 reaches that exactly, and column 80 is pulled back to it.
  for (const Case& c : {Case{40, 33}, Case{76, 69}, Case{80, 69}, Case{3, 1}}) {
    SCOPED_TRACE(c.column);
    openText({{17, std::string(80, '=')}}, 17, c.column);
    calculator().resultRegister = 12345678.5;  // wider than the picture
    press({alt('A')});
    edit();
    std::string expected(80, '=');
    expected.replace(static_cast<std::size_t>(c.start - 1), 12, "%12345678.50");
    EXPECT_EQ(line(17), expected);
    EXPECT_EQ(trimmed(row(20)), "");  // the row under the window stays as it was
  }
}

// ------------------------------------------------------------- Alt-D: today's date

TEST_F(CalculatorTest, AltDWritesTheDateAndMovesOnByEleven) {
  struct Case {
    int column;
    std::string text;
    int columnAfter;
    int message;
  };
  for (const Case& c :
       {Case{1, "05.03.1991", 12, NO_MESSAGE}, Case{6, at(6, "05.03.1991"), 17, NO_MESSAGE},
        Case{69, at(69, "05.03.1991"), 80, NO_MESSAGE}, Case{70, "", 70, msg::DATE_TOO_FAR_RIGHT},
        Case{80, "", 80, msg::DATE_TOO_FAR_RIGHT}}) {
    SCOPED_TRACE(c.column);
    openText({}, 0, c.column);
    press({alt('D')});
    edit();
    EXPECT_EQ(line(0), c.text);
    EXPECT_EQ(state().cursorColumn, c.columnAfter);
    EXPECT_EQ(message(), c.message == NO_MESSAGE ? "" : messageText(c.message));
  }
}

TEST_F(CalculatorTest, AltDTakesTheDateAsSetDuringTheRun) {
  openText({{0, "Datum: XXXXXXXXXXXX"}}, 0, 8);
  // The rig starts on 5 March 1991, so the new date in the text proves that the clock is read when
  // the key is pressed.
  ASSERT_TRUE(rig().pc.date.set(2024, 12, 31));
  press({Key::extended(keys::SCAN_INS), alt('D')});  // writes over the cells even in insert mode
  edit();
  // Ten of the twelve X are replaced and two remain; inserting would have pushed all twelve to the
  // right.
  EXPECT_EQ(line(0), "Datum: 31.12.2024XX");
  EXPECT_EQ(state().insertMode, 1);
}

// ------------------------------------------------------------- the other Alt letters

TEST_F(CalculatorTest, OtherAltLettersDoNothing) {
  // The cursor stands in the column of a number one line below it, so a letter that wrongly
  // started a sum or wrote a result would change the text.
  openText({{0, at(10, "12.00")}, {1, "Text"}}, 1, 12);
  calculator().resultRegister = 42;
  // The six letters left out are A, D, M, P, R and S, the ones with a command of their own.
  for (char letter : std::string("QWETZUIOFGHJKLYXCVBN")) press({alt(letter)});
  edit();
  EXPECT_EQ(line(0), at(10, "12.00"));
  EXPECT_EQ(line(1), "Text");
  EXPECT_EQ(message(), "");
  EXPECT_DOUBLE_EQ(calculator().resultRegister, 42);
  EXPECT_DOUBLE_EQ(calculator().columnSum, 0);
  EXPECT_TRUE(host.events.empty());
}

TEST_F(CalculatorTest, AMessageGoesWithTheNextKey) {
  openText({{0, "Artikel"}}, 0, 2);
  press({alt('P')});
  edit();
  EXPECT_EQ(message(), messageText(msg::NO_NUMBER_FOUND));
  // A second run of the loop delivers one harmless key, and that alone must clear the message
  // while the cursor still moves.
  press({Key::extended(keys::SCAN_RIGHT)});
  edit();
  EXPECT_EQ(message(), "");
  EXPECT_EQ(state().cursorColumn, 3);
}

TEST_F(CalculatorTest, TheRegisterIsKeptWhenTheEditorIsLeftAndEnteredAgain) {
  openText({{0, "250.75"}}, 0, 1);
  press({alt('P'), Key::character(27)});
  // Esc makes editText return normally, so it is called directly; edit() would count that return
  // as a failure.
  editor().editText();
  state().cursorColumn = 20;
  press({alt('A')});
  edit();
  // From column 20 the ten cells start in column 13, and the value's four leading blanks put its
  // first digit in column 17.
  EXPECT_EQ(line(0), "250.75          250.75");
}

}  // namespace
}  // namespace zpa::test
