#include <gtest/gtest.h>

#include <random>

#include "DialogFixture.h"
#include "dialog/FieldInput.h"

namespace zpa::test {
namespace {

constexpr int ROW = 10;
constexpr int COLUMN = 20;

constexpr std::int16_t DIGITS_MAX_4 = 1036;  // DIGITS, MANDATORY, maximum 4
constexpr std::int16_t NUMBER_2 = 513;       // NUMBER with 2 decimals
constexpr std::int16_t NUMBER_0 = 1;
constexpr std::int16_t POSTCODE = 49;  // NUMBER, KEEP_AS_TYPED, FULL_FIELD
constexpr std::int16_t YES_NO_FIELD = 3;
constexpr std::int16_t LETTERS_TO_C = 5 + 'C' * 256;
constexpr std::int16_t PATTERN = 6;
constexpr std::int16_t NAME = 7;

struct FieldCase {
  const char* name;
  std::int16_t length;
  std::int16_t flags;
  const char* start;  // written at the field before the call
  const char* keys;
  int exit;            // 0: still in the field when the keys ran out
  const char* result;  // fieldText when left
  const char* shown;   // the field's columns afterwards
  int message;         // message on the line at the end, 0 none
  int incomplete = 0;
  int cursor = 0;  // column inside the field (1-based) when still editing; 0 unchecked
};

const FieldCase FIELD_CASES[] = {
    // DIGITS, length 1, maximum 4 (the main menu's field)
    {"digit above maximum stays", 1, DIGITS_MAX_4, "", "7<Enter>", 0, "", "7", 12},
    {"digit in range", 1, DIGITS_MAX_4, "", "3<Enter>", 8, "3", "3", 0},
    {"escape whatever the field holds", 1, DIGITS_MAX_4, "", "7<Esc>", 1, "7", "7", 0, 1},
    {"empty mandatory stays", 1, DIGITS_MAX_4, "", "<Enter>", 0, "", " ", 2},
    {"empty left upwards", 1, DIGITS_MAX_4, "", "<Up>", 4, " ", " ", 0, 1},
    {"letter refused in digits", 1, DIGITS_MAX_4, "", "x", 0, "", " ", 10},
    {"digit typed again in the last column", 1, DIGITS_MAX_4, "", "92<Enter>", 8, "2", "2", 0},
    {"zero is in range", 1, DIGITS_MAX_4, "", "0<Enter>", 8, "0", "0", 0},
    // DIGITS, length 2, maximum 12: the value is shown with a blank before it below 10
    {"small value gets a blank", 2, 4 + 12 * 256, "", "5<Enter>", 8, "5", " 5", 0},
    {"two digits", 2, 4 + 12 * 256, "", "12<Enter>", 8, "12", "12", 0},
    {"start text is left-aligned", 2, 4 + 12 * 256, " 7", "<Enter>", 8, "7", " 7", 0},
    {"empty is zero", 2, 4 + 12 * 256, "", "<Enter>", 8, "0", " 0", 0},
    {"leading zero dropped", 2, 4 + 12 * 256, "", "07<Enter>", 8, "7", " 7", 0},
    {"min one refuses zero", 1, 4 + 128 + 6 * 256, "", "0<Enter>", 0, "", "0", 12},
    {"min one takes six", 1, 4 + 128 + 6 * 256, "", "6<Enter>", 8, "6", "6", 0},

    // NUMBER, length 8, two decimals
    {"comma becomes point", 8, NUMBER_2, "", "1,5", 0, "", "1.5     ", 0, 0, 4},
    {"comma number normalised", 8, NUMBER_2, "", "1,5<Enter>", 8, "1.50", "    1.50", 0},
    {"12.5", 8, NUMBER_2, "", "12.5<Enter>", 8, "12.50", "   12.50", 0},
    {"-.5", 8, NUMBER_2, "", "-.5<Enter>", 8, "-0.50", "   -0.50", 0},
    {"007", 8, NUMBER_2, "", "007<Enter>", 8, "7.00", "    7.00", 0},
    {"empty number", 8, NUMBER_2, "", "<Enter>", 8, "0.00", "    0.00", 0},
    {"too long once the decimal is appended", 8, NUMBER_2, "", "123456.5<Enter>", 0, "", "123456.5", 9},
    {"no point and too long", 8, NUMBER_2, "", "1234567<Enter>", 0, "", "1234567 ", 9},
    {"negative zero loses its minus", 8, NUMBER_2, "", "-0.00<Enter>", 8, "0.00", "    0.00", 0},
    {"third decimal refused", 8, NUMBER_2, "", "1.234", 0, "", "1.23    ", 8, 0, 5},
    {"letter in number", 8, NUMBER_2, "", "ab", 0, "", "        ", 3, 0, 1},
    {"minus after the start", 8, NUMBER_2, "", "1-", 0, "", "1       ", 5, 0, 2},
    {"second point", 8, NUMBER_2, "", "1..", 0, "", "1.      ", 7, 0, 3},
    {"c empties the field", 8, NUMBER_2, "42", "12c", 0, "", "        ", 0, 0, 1},
    {"start text left-aligned", 8, NUMBER_2, "   12.50", "<Enter>", 8, "12.50", "   12.50", 0},
    {"insert after a leading minus", 8, NUMBER_2, "-5", "<Ins>3<Enter>", 8, "-35.00", "  -35.00", 0},
    {"right does not cross blanks", 8, NUMBER_2, "", "<Right>", 0, "", "        ", 0, 0, 1},
    {"right over digits", 8, NUMBER_2, "12", "<Right><Right><Right>", 0, "", "12      ", 0, 0, 3},
    {"surplus zeros of shown text dropped", 8, NUMBER_2, "1.250", "<Enter>", 8, "1.25", "    1.25", 0},
    {"surplus decimals of shown text", 8, NUMBER_2, "1.255", "<Enter>", 0, "", "1.255   ", 9},
    {"inner blank is no number", 8, NUMBER_2, "1 2", "<Enter>", 0, "", "1 2     ", 3},
    {"failed number left upwards keeps raw text", 8, NUMBER_2, "1.255", "<Up>", 4, "1.255   ", "1.255   ", 0,
     1},
    // NUMBER without decimals
    {"-0", 4, NUMBER_0, "", "-0<Enter>", 8, "0", "   0", 0},
    {"-007", 4, NUMBER_0, "", "-007<Enter>", 8, "-7", "  -7", 0},
    {"empty integer", 4, NUMBER_0, "", "<Enter>", 8, "0", "   0", 0},
    {"point in an integer field", 4, NUMBER_0, "", "1.", 0, "", "1   ", 4},
    {"integer with shown zero decimals", 4, NUMBER_0, "12.0", "<Enter>", 8, "12", "  12", 0},
    // NUMBER kept as typed, full field (the postcode)
    {"full field half filled", 4, POSTCODE, "", "12<Enter>", 0, "", "12  ", 1, 0, 3},
    {"full field left upwards", 4, POSTCODE, "", "12<Up>", 4, "12  ", "12  ", 0, 1},
    {"postcode kept as typed", 4, POSTCODE, "", "0815<Enter>", 8, "0815", "0815", 0},
    {"kept text is not left-aligned", 4, POSTCODE, " 815", "<Enter>", 0, "", " 815", 1, 0, 1},

    // FREE_TEXT
    {"trailing blanks removed", 10, 0, "", "Hallo  <Enter>", 8, "Hallo", "Hallo     ", 0},
    {"start text kept", 10, 0, "Text", "<Enter>", 8, "Text", "Text      ", 0},
    {"insert pushes the last character out", 10, 0, "ABCDEFGHIJ", "<Ins>X<Enter>", 8, "XABCDEFGHI",
     "XABCDEFGHI", 0},
    {"overwrite is the default", 10, 0, "ABCDE", "X<Enter>", 8, "XBCDE", "XBCDE     ", 0},
    {"delete", 10, 0, "ABCDE", "<Right><Del><Enter>", 8, "ACDE", "ACDE      ", 0},
    {"backspace", 10, 0, "ABCDE", "<C-Right><BS><Enter>", 8, "ABCD", "ABCD      ", 0},
    {"backspace at the start", 10, 0, "ABCDE", "<BS><Enter>", 8, "ABCDE", "ABCDE     ", 0},
    {"backspace keeps insert mode", 10, 0, "ABCDE", "<Right><Right><Ins><BS>X<Enter>", 8, "AXCDE",
     "AXCDE     ", 0},
    {"ctrl end clears to the end", 10, 0, "ABCDE", "<Right><Right><C-End><Enter>", 8, "AB", "AB        ", 0},
    {"ctrl left and ctrl right", 10, 0, "ABC", "<C-Right>D<C-Left>X<Enter>", 8, "XBCD", "XBCD      ", 0},
    {"ctrl right on a full field", 3, 0, "ABC", "<C-Right>X<Enter>", 8, "ABX", "ABX", 0},
    {"right crosses blanks in free text", 10, 0, "", "<Right><Right>A<Enter>", 8, "  A", "  A       ", 0},
    {"right stops at the last column", 3, 0, "", "<Right><Right><Right><Right>A<Enter>", 8, "  A", "  A", 0},
    {"left stops at the start", 3, 0, "", "<Left>A<Enter>", 8, "A", "A  ", 0},
    {"typing stays in the last column", 3, 0, "", "ABCDE<Enter>", 8, "ABE", "ABE", 0},
    {"control codes ignored", 10, 0, "", "<key:1>A<key:31><Enter>", 8, "A", "A         ", 0},
    {"other extended keys ignored", 10, 0, "", "<Center><scan:30>A<scan:132><Enter>", 8, "A", "A         ",
     0},
    {"code 255 is a character", 3, 0, "", "<key:255><Enter>", 8, "\u00a0", "\u00a0  ", 0},
    {"tab is next", 10, 0, "", "A<Tab>", 8, "A", "A         ", 0},
    {"down is next", 10, 0, "", "A<Down>", 8, "A", "A         ", 0},
    {"shift tab is previous", 10, 0, "", "A<S-Tab>", 4, "A", "A         ", 0},
    {"home", 10, 0, "", "A<Home>", 3, "A", "A         ", 0},
    {"page up", 10, 0, "", "A<PgUp>", 5, "A", "A         ", 0},
    {"page down", 10, 0, "", "A<PgDn>", 6, "A", "A         ", 0},
    {"end", 10, 0, "", "A<End>", 7, "A", "A         ", 0},
    {"function key", 10, 0, "", "A<F10>", 2, "A", "A         ", 0},
    {"kept as typed keeps blanks", 10, KEEP_AS_TYPED, "", "A<Enter>", 8, "A         ", "A         ", 0},
    {"mandatory empty", 10, MANDATORY, "", "<Enter>", 0, "", "          ", 2},
    {"mandatory blanks left upwards", 10, MANDATORY, "", "<Up>", 4, "          ", "          ", 0, 1},
    {"mandatory left with escape", 10, MANDATORY, "", "<Esc>", 1, "          ", "          ", 0, 1},
    {"mandatory end stays", 10, MANDATORY, "", "<End>", 0, "", "          ", 2},
    {"full field of free text", 4, FULL_FIELD, "AB D", "<Enter>", 0, "", "AB D", 1, 0, 3},
    {"capitals", 10, UPPER_CASE, "", "aäöüb<Enter>", 8, "AÄÖÜB", "AÄÖÜB     ", 0},
    {"sharp s refused in capitals", 10, UPPER_CASE, "", "ß", 0, "", "          ", 13, 0, 1},
    {"sharp s taken without capitals", 10, 0, "", "ß<Enter>", 8, "ß", "ß         ", 0},
    {"free text b takes everything", 10, 2, "", "a.* <Enter>", 8, "a.*", "a.*       ", 0},

    // YES_NO
    {"yes no refuses others", 1, YES_NO_FIELD, "", "x", 0, "", " ", 11},
    {"j", 1, YES_NO_FIELD, "", "j<Enter>", 8, "j", "j", 0},
    {"N", 1, YES_NO_FIELD, "", "N<Enter>", 8, "N", "N", 0},
    // LETTER_RANGE up to C
    {"letter above the range", 1, LETTERS_TO_C, "", "D", 0, "", " ", 12},
    {"letter in range", 1, LETTERS_TO_C, "", "B<Enter>", 8, "B", "B", 0},
    {"small letter is outside the range", 1, LETTERS_TO_C, "", "a", 0, "", " ", 12},
    // FILE_PATTERN and FILE_NAME
    {"pattern takes wildcards", 8, PATTERN, "", "B*?<Enter>", 8, "B*?", "B*?     ", 0},
    {"special file name characters", 16, PATTERN, "", "!#$%&'()-@^_`{}~<Enter>", 8, "!#$%&'()-@^_`{}~",
     "!#$%&'()-@^_`{}~", 0},
    {"pattern refuses a point", 8, PATTERN, "", ".", 0, "", "        ", 13},
    {"name refuses a star", 8, NAME, "", "*", 0, "", "        ", 13},
    {"name refuses a question mark", 8, NAME, "", "?", 0, "", "        ", 13},
    {"name refuses a point", 8, NAME, "", ".", 0, "", "        ", 13},
    {"name refuses small letters", 8, NAME, "", "a", 0, "", "        ", 13},
    {"name refuses a blank", 8, NAME, "", " ", 0, "", "        ", 13},
    {"name in capitals", 8, NAME + UPPER_CASE, "", "brief1<Enter>", 8, "BRIEF1", "BRIEF1  ", 0},
    {"umlaut is no file name character", 8, NAME + UPPER_CASE, "", "ä", 0, "", "        ", 13},
};

class FieldCases : public DialogTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldCases, KeysGiveTextExitAndMessage) {
  const FieldCase& c = GetParam();
  put(ROW, COLUMN, std::string(static_cast<std::size_t>(c.length), ' '));
  put(ROW, COLUMN, c.start);
  press(c.keys);
  rig.fields.fieldIncomplete = -1;
  const bool left = returns([&] { rig.fields.editField({ROW, COLUMN, c.length, c.flags}); });

  EXPECT_EQ(text(ROW, COLUMN, COLUMN + c.length - 1), c.shown);
  EXPECT_EQ(messageLine(), c.message == 0 ? "" : messageText(c.message));
  if (c.exit == 0) {
    EXPECT_FALSE(left) << "the field was left with exit " << rig.fields.fieldExit;
    if (c.cursor != 0) {
      EXPECT_EQ(console().cursorColumn(), COLUMN + c.cursor - 1);
    }
    EXPECT_EQ(console().cursorRow(), ROW);
    return;
  }
  ASSERT_TRUE(left) << "still in the field";
  EXPECT_EQ(rig.fields.fieldExit, c.exit);
  EXPECT_EQ(toUtf8(rig.fields.fieldText), c.result);
  EXPECT_EQ(rig.fields.fieldIncomplete, c.incomplete);
}

INSTANTIATE_TEST_SUITE_P(AllTypes, FieldCases, ::testing::ValuesIn(FIELD_CASES),
                         [](const ::testing::TestParamInfo<FieldCase>& info) {
                           std::string name;
                           for (const char* p = info.param.name; *p != '\0'; ++p) {
                             const char ch = *p;
                             const bool alnum = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                                                (ch >= '0' && ch <= '9');
                             name.push_back(alnum ? ch : '_');
                           }
                           return name;
                         });

using FieldInputTest = DialogTest;

TEST_F(FieldInputTest, FunctionKeyNumberFollowsTheScanCode) {
  for (int n = 1; n <= 10; ++n) {
    host.press(fkey(n));
    rig.fields.editField({ROW, COLUMN, 5, 0});
    EXPECT_EQ(rig.fields.fieldExit, EXIT_FUNCTION_KEY);
    EXPECT_EQ(rig.fields.functionKeyNumber, n);
  }
}

TEST_F(FieldInputTest, InverseWhileActiveNormalAfterwardsAndRestoreAttribute) {
  put(ROW, COLUMN - 1, "[");
  put(ROW, COLUMN + 6, "]");
  press("ab");
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 6, 0}); }));
  for (int c = COLUMN; c < COLUMN + 6; ++c) EXPECT_EQ(console().attrAt(ROW, c), 0x70) << c;
  EXPECT_EQ(console().attrAt(ROW, COLUMN - 1), 0x07);
  EXPECT_EQ(console().attrAt(ROW, COLUMN + 6), 0x07);
  EXPECT_EQ(rig.messages.messageRestoreAttribute, 5);
  EXPECT_TRUE(console().cursorVisible());

  press("<Enter>");
  rig.fields.editField({ROW, COLUMN, 6, 0});
  for (int c = COLUMN; c < COLUMN + 6; ++c) EXPECT_EQ(console().attrAt(ROW, c), 0x07) << c;
  EXPECT_EQ(rig.messages.messageRestoreAttribute, 1);
  EXPECT_EQ(text(ROW, COLUMN - 1, COLUMN + 6), "[ab    ]");
}

TEST_F(FieldInputTest, MessageKeepsFieldColoursAndGoesWithTheNextKey) {
  press("a");
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 4, NUMBER_2}); }));
  EXPECT_EQ(messageLine(), messageText(3));
  // After the message the colours are the field's again and the cursor is back in it.
  EXPECT_EQ(console().attribute(), 0x70);
  EXPECT_EQ(console().cursorRow(), ROW);
  EXPECT_EQ(console().cursorColumn(), COLUMN);
  press("1");
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 4, NUMBER_2}); }));
  EXPECT_EQ(messageLine(), "");
}

TEST_F(FieldInputTest, InsertModeShowsTheInsertCursorAndLeftEndsIt) {
  press("<Ins>");
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 5, 0}); }));
  EXPECT_EQ(console().cursorStart(), rig.pages.insertCursor.start);
  EXPECT_EQ(console().cursorEnd(), rig.pages.insertCursor.end);
  press("<Ins><Ins><Left>");
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 5, 0}); }));
  EXPECT_EQ(console().cursorStart(), rig.pages.normalCursor.start);
  EXPECT_EQ(console().cursorEnd(), rig.pages.normalCursor.end);
}

TEST(FieldInputMono, CursorShapesOfTheMonochromeAdapter) {
  TestHost host;
  TempDir dir;
  DialogRig rig(host, dir.path, true);
  host.press(ext(keys::SCAN_INS));
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 5, 0}); }));
  EXPECT_EQ(rig.pc.console.cursorStart(), 8);
  EXPECT_EQ(rig.pc.console.cursorEnd(), 13);
  host.press(ext(keys::SCAN_INS)).press(ext(keys::SCAN_INS));
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 5, 0}); }));
  EXPECT_EQ(rig.pc.console.cursorStart(), 11);
  EXPECT_EQ(rig.pc.console.cursorEnd(), 13);
}

TEST_F(FieldInputTest, InsertModeStartsOffInEveryCall) {
  put(ROW, COLUMN, "ABC");
  press("<Ins><Tab>X<Enter>");
  rig.fields.editField({ROW, COLUMN, 3, 0});
  rig.fields.editField({ROW, COLUMN, 3, 0});
  EXPECT_EQ(rig.fields.fieldText, "XBC");
}

TEST_F(FieldInputTest, FieldEndingInColumnEightyKeepsTheCursorInside) {
  press("ABC");
  EXPECT_FALSE(returns([&] { rig.fields.editField({25, 79, 2, 0}); }));
  EXPECT_EQ(console().cursorRow(), 25);
  EXPECT_EQ(console().cursorColumn(), 80);
  EXPECT_EQ(text(25, 79, 80), "AC");
  EXPECT_EQ(text(25, 1, 78), std::string(78, ' '));
}

// Every key, in every field type and state, keeps the field inside its
// columns: nothing outside the field (and the message line) changes, and the
// cursor is in the field whenever a key is read.
class GuardedHost : public TestHost {
 public:
  std::function<void()> check;
  Key waitKey() override {
    if (check) check();
    return TestHost::waitKey();
  }
};

TEST(FieldInputSweep, RandomKeysNeverLeaveTheField) {
  const std::int16_t flagSets[] = {0,
                                   2,
                                   NUMBER_2,
                                   NUMBER_0,
                                   POSTCODE,
                                   YES_NO_FIELD,
                                   DIGITS_MAX_4,
                                   4 + 128 + 6 * 256,
                                   LETTERS_TO_C,
                                   PATTERN + MANDATORY + UPPER_CASE,
                                   NAME,
                                   UPPER_CASE + FULL_FIELD + MANDATORY,
                                   1 + 4 * 256,
                                   KEEP_AS_TYPED + 1 + 127 * 256};
  struct Place {
    int row, column, length;
  };
  const Place places[] = {{10, 20, 8}, {1, 1, 1}, {25, 80, 1}, {25, 71, 10}, {24, 61, 20}, {3, 1, 80}};
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> anyByte(0, 255);
  std::uniform_int_distribution<int> anyCharacter(1, 255);
  std::uniform_int_distribution<int> kind(0, 9);
  const std::string exitChars = "\x1b\r\t";
  TempDir dir;

  for (const Place& place : places) {
    for (std::int16_t flags : flagSets) {
      GuardedHost host;
      DialogRig rig(host, dir.path);
      Console& console = rig.pc.console;
      // A screen that is anything but blank, attributes included.
      for (int r = 1; r <= SCREEN_ROWS; ++r) {
        for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
          console.setCell(r, c, static_cast<std::uint8_t>(anyByte(random)),
                          static_cast<std::uint8_t>(anyByte(random)));
        }
      }
      const auto outside = [&](int r, int c) {
        const bool inField = r == place.row && c >= place.column && c < place.column + place.length;
        const bool inMessageLine = r == MESSAGE_ROW && c >= MESSAGE_COLUMN && c <= 77;
        return !inField && !inMessageLine;
      };
      std::vector<std::uint16_t> before;
      for (int r = 1; r <= SCREEN_ROWS; ++r) {
        for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
          before.push_back(static_cast<std::uint16_t>(console.charAt(r, c) | console.attrAt(r, c) << 8));
        }
      }
      const auto unchangedOutside = [&] {
        for (int r = 1; r <= SCREEN_ROWS; ++r) {
          for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
            if (!outside(r, c)) continue;
            const auto now = static_cast<std::uint16_t>(console.charAt(r, c) | console.attrAt(r, c) << 8);
            if (now != before[static_cast<std::size_t>((r - 1) * SCREEN_COLUMNS + c - 1)]) return false;
          }
        }
        return true;
      };
      int violations = 0;
      int waits = 0;
      host.check = [&] {
        const bool cursorInside = console.cursorRow() == place.row &&
                                  console.cursorColumn() >= place.column &&
                                  console.cursorColumn() < place.column + place.length;
        // The whole screen is compared now and then; every key would make the test slow.
        if (!cursorInside || (++waits % 20 == 0 && !unchangedOutside())) ++violations;
      };
      for (int i = 0; i < 1500; ++i) {
        const int k = kind(random);
        if (k < 5) {
          host.keys.push_back(Key::character(static_cast<std::uint8_t>(anyCharacter(random))));
        } else if (k < 9) {
          host.keys.push_back(Key::extended(static_cast<std::uint8_t>(anyByte(random))));
        } else {
          host.keys.push_back(
              Key::character(static_cast<std::uint8_t>(exitChars[static_cast<std::size_t>(i % 3)])));
        }
      }
      int calls = 0;
      try {
        for (;;) {
          rig.fields.editField({static_cast<std::int16_t>(place.row), static_cast<std::int16_t>(place.column),
                                static_cast<std::int16_t>(place.length), flags});
          ++calls;
          EXPECT_TRUE(unchangedOutside());
          EXPECT_LE(rig.fields.fieldText.size(), static_cast<std::size_t>(place.length));
          EXPECT_GE(rig.fields.fieldExit, EXIT_ESCAPE);
          EXPECT_LE(rig.fields.fieldExit, EXIT_NEXT);
        }
      } catch (const RunEnded&) {
      }
      EXPECT_EQ(violations, 0) << "flags " << flags << " at " << place.row << "," << place.column;
      EXPECT_GT(calls, 0);
    }
  }
}

// Every single key once in each state that matters (empty, full, cursor in
// the last column, insert mode), for every field type, in a field that ends
// at column 80 of row 25.
TEST(FieldInputSweep, EveryKeyInEveryStateStaysInTheField) {
  const std::int16_t flagSets[] = {
      0, 2, NUMBER_2, POSTCODE, YES_NO_FIELD, 4 + 9 * 256, LETTERS_TO_C, PATTERN + UPPER_CASE, NAME};
  const char* states[] = {"", "<C-Right>", "<Ins>", "<C-Right><Ins>"};
  const char* starts[] = {"", "1234567890", "-1.5", "A"};
  constexpr int ROW25 = 25, FIRST = 71, LENGTH = 10;
  TempDir dir;
  GuardedHost host;
  DialogRig rig(host, dir.path);
  Console& console = rig.pc.console;
  for (int c = 1; c <= SCREEN_COLUMNS; ++c) console.setCell(24, c, '#', 0x1F);
  for (int c = 1; c < FIRST; ++c) console.setCell(ROW25, c, '#', 0x1F);
  int violations = 0;
  host.check = [&] {
    if (console.cursorRow() != ROW25 || console.cursorColumn() < FIRST) ++violations;
  };
  const auto untouched = [&] {
    for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
      if (console.charAt(24, c) != '#' || console.attrAt(24, c) != 0x1F) return false;
    }
    for (int c = 1; c < FIRST; ++c) {
      if (console.charAt(ROW25, c) != '#' || console.attrAt(ROW25, c) != 0x1F) return false;
    }
    return true;
  };
  std::vector<Key> everyKey;
  for (int code = 1; code <= 255; ++code) everyKey.push_back(Key::character(static_cast<std::uint8_t>(code)));
  for (int scan = 0; scan <= 255; ++scan) everyKey.push_back(Key::extended(static_cast<std::uint8_t>(scan)));

  for (std::int16_t flags : flagSets) {
    for (const char* start : starts) {
      for (const char* state : states) {
        for (Key key : everyKey) {
          for (int c = FIRST; c < FIRST + LENGTH; ++c) console.setCell(ROW25, c, ' ', 0x07);
          const std::string bytes = cp437(start);
          for (std::size_t i = 0; i < bytes.size(); ++i) {
            console.setCell(ROW25, FIRST + static_cast<int>(i), static_cast<std::uint8_t>(bytes[i]), 0x07);
          }
          host.keys.clear();
          for (Key k : parseKeys(state)) host.keys.push_back(k);
          host.keys.push_back(key);
          host.keys.push_back(esc());
          rig.fields.editField({ROW25, FIRST, LENGTH, flags});
          // The key may itself have left the field; the Esc then waits unused.
          ASSERT_TRUE(untouched()) << "flags " << flags << " start '" << start << "' state " << state
                                   << " key " << int(key.code) << "/" << int(key.scan);
          ASSERT_LE(rig.fields.fieldText.size(), static_cast<std::size_t>(LENGTH));
        }
      }
    }
  }
  EXPECT_EQ(violations, 0);
}

}  // namespace
}  // namespace zpa::test
