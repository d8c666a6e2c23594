/*
 * Drives the single-field editor on a simulated console and checks what a run of key presses
 * leaves behind: text, screen cells, cursor, message line and exit code. A typical test writes
 * start text to the screen, queues keys and calls editField, which edits that text in place until
 * a key leaves the field or the queue runs dry. In the second case the call is cut short and the
 * test looks at the field as it stands in mid-edit. A table covers the rules of the field types,
 * single tests cover colours, cursor shapes and state between calls, and two sweeps use random and
 * exhaustive keys to watch the cells around the field.
 */
#include <gtest/gtest.h>

#include <random>

#include "DialogFixture.h"
#include "base/Messages.h"
#include "dialog/FieldInput.h"

namespace zpa::test {
namespace {

// The widest field in the table has 16 columns and so ends at column 35. Free columns remain on
// both sides, where a test can place marks next to the field.
constexpr int ROW = 10;
constexpr int COLUMN = 20;

// A word is the parameter times 256 plus the check bits plus the type: DIGITS with MANDATORY and 4
// gives 1024 + 8 + 4 = 1036. The meaning of the parameter depends on the type: highest value for
// DIGITS, number of decimals for NUMBER, last letter for LETTER_RANGE.
constexpr std::int16_t FREE = fieldFlags(FREE_TEXT);
constexpr std::int16_t FREE_B = fieldFlags(FREE_TEXT_B);
// Letters are raised to capitals as they are typed, umlauts included. The sharp s is refused here,
// although FREE takes it.
constexpr std::int16_t CAPITALS = fieldFlags(FREE_TEXT, UPPER_CASE);
constexpr std::int16_t DIGITS_MAX_4 = fieldFlags(DIGITS, MANDATORY, 4);  // the main menu's field
// Without MANDATORY an empty field is accepted and counts as 0, whereas DIGITS_MAX_4 refuses to be
// left empty with Enter.
constexpr std::int16_t DIGITS_MAX_12 = fieldFlags(DIGITS, 0, 12);
// MIN_ONE moves the lower bound from 0 to 1, so 0 is out of range here but valid in the other two
// DIGITS fields.
constexpr std::int16_t ONE_TO_SIX = fieldFlags(DIGITS, MIN_ONE, 6);
constexpr std::int16_t NUMBER_2 = fieldFlags(NUMBER, 0, 2);  // two decimals
// With parameter 0 the point itself is refused while typing. Start text such as "12.0" still
// passes, because its surplus zeros are dropped.
constexpr std::int16_t NUMBER_0 = fieldFlags(NUMBER);
// KEEP_AS_TYPED switches off the number formatting, so "0815" keeps its zero where NUMBER_0 would
// give "815". FULL_FIELD refuses Enter while a column is blank, a leading one included.
constexpr std::int16_t POSTCODE = fieldFlags(NUMBER, KEEP_AS_TYPED | FULL_FIELD);
constexpr std::int16_t YES_NO_FIELD = fieldFlags(YES_NO);
// 'C' has code 67, so the word is 67 * 256 + 5 = 0x4305. The comparison respects case: 'a' is 97
// and therefore lies above the range. A last letter up to code 127 keeps the 16-bit word positive.
constexpr std::int16_t LETTERS_TO_C = fieldFlags(LETTER_RANGE, 0, 'C');
constexpr std::int16_t PATTERN = fieldFlags(FILE_PATTERN);
constexpr std::int16_t NAME = fieldFlags(FILE_NAME);
// With UPPER_CASE, "brief1" is accepted as "BRIEF1"; under plain NAME the same small letters are
// refused.
constexpr std::int16_t NAME_IN_CAPITALS = fieldFlags(FILE_NAME, UPPER_CASE);

// One row of the table: the field, what it holds, the keys and the expected outcome. Rows are
// filled by position, so a new member belongs at the end with a default value, otherwise the
// existing rows shift.
struct FieldCase {
  const char* name;
  std::int16_t length;
  std::int16_t flags;
  const char* start;  // written at the field before the call
  const char* keys;
  int exit;            // EXIT_NONE: still in the field when the keys ran out
  // Blanks count here. A field left upwards with a failing value gives its raw text at full width,
  // as in "1.255   ". Rows with EXIT_NONE hold "" and are not compared.
  const char* result;  // fieldText when left
  const char* shown;   // the field's columns afterwards
  int message;         // message on the line at the end, NO_MESSAGE none
  // 1 is expected where Up or Esc left a field whose content fails its checks; 0 where the content
  // was acceptable.
  int incomplete = 0;
  // Counts from 1, so 4 in a field at column 20 means screen column 23, the place after three
  // typed characters.
  int cursor = 0;  // column inside the field (1-based) when still editing; 0 unchecked
};

// Enter and End keep the user in a field that fails its checks, while Up and Esc leave it
// regardless. Numbers are completed to their decimals and aligned right on leaving: "-.5" in 8
// columns becomes "-0.50" and is shown after three blanks. The length check comes after that
// completion, so "123456.5" fits its 8 columns as typed but is refused, because "123456.50" would
// need 9. A refused value stays on the screen as it was typed.
const FieldCase FIELD_CASES[] = {
    // DIGITS, length 1, maximum 4 (the main menu's field)
    {"digit above maximum stays", 1, DIGITS_MAX_4, "", "7<Enter>", EXIT_NONE, "", "7", msg::OUT_OF_RANGE},
    {"digit in range", 1, DIGITS_MAX_4, "", "3<Enter>", EXIT_NEXT, "3", "3", NO_MESSAGE},
    {"escape whatever the field holds", 1, DIGITS_MAX_4, "", "7<Esc>", EXIT_ESCAPE, "7", "7", NO_MESSAGE, 1},
    {"empty mandatory stays", 1, DIGITS_MAX_4, "", "<Enter>", EXIT_NONE, "", " ", msg::INPUT_REQUIRED},
    {"empty left upwards", 1, DIGITS_MAX_4, "", "<Up>", EXIT_PREVIOUS, " ", " ", NO_MESSAGE, 1},
    {"letter refused in digits", 1, DIGITS_MAX_4, "", "x", EXIT_NONE, "", " ", msg::DIGITS_ONLY},
    {"digit typed again in the last column", 1, DIGITS_MAX_4, "", "92<Enter>", EXIT_NEXT, "2", "2",
     NO_MESSAGE},
    {"zero is in range", 1, DIGITS_MAX_4, "", "0<Enter>", EXIT_NEXT, "0", "0", NO_MESSAGE},
    // DIGITS, length 2, maximum 12: the value is shown with a blank before it below 10
    {"small value gets a blank", 2, DIGITS_MAX_12, "", "5<Enter>", EXIT_NEXT, "5", " 5", NO_MESSAGE},
    {"two digits", 2, DIGITS_MAX_12, "", "12<Enter>", EXIT_NEXT, "12", "12", NO_MESSAGE},
    {"start text is aligned left", 2, DIGITS_MAX_12, " 7", "<Enter>", EXIT_NEXT, "7", " 7", NO_MESSAGE},
    {"empty is zero", 2, DIGITS_MAX_12, "", "<Enter>", EXIT_NEXT, "0", " 0", NO_MESSAGE},
    {"leading zero dropped", 2, DIGITS_MAX_12, "", "07<Enter>", EXIT_NEXT, "7", " 7", NO_MESSAGE},
    {"min one refuses zero", 1, ONE_TO_SIX, "", "0<Enter>", EXIT_NONE, "", "0", msg::OUT_OF_RANGE},
    {"min one takes six", 1, ONE_TO_SIX, "", "6<Enter>", EXIT_NEXT, "6", "6", NO_MESSAGE},

    // NUMBER, length 8, two decimals
    {"comma becomes point", 8, NUMBER_2, "", "1,5", EXIT_NONE, "", "1.5     ", NO_MESSAGE, 0, 4},
    {"comma number normalised", 8, NUMBER_2, "", "1,5<Enter>", EXIT_NEXT, "1.50", "    1.50", NO_MESSAGE},
    {"second decimal appended", 8, NUMBER_2, "", "12.5<Enter>", EXIT_NEXT, "12.50", "   12.50", NO_MESSAGE},
    {"minus point five gets its zero", 8, NUMBER_2, "", "-.5<Enter>", EXIT_NEXT, "-0.50", "   -0.50",
     NO_MESSAGE},
    {"leading zeros of a number dropped", 8, NUMBER_2, "", "007<Enter>", EXIT_NEXT, "7.00", "    7.00",
     NO_MESSAGE},
    {"empty number", 8, NUMBER_2, "", "<Enter>", EXIT_NEXT, "0.00", "    0.00", NO_MESSAGE},
    {"too long once the decimal is appended", 8, NUMBER_2, "", "123456.5<Enter>", EXIT_NONE, "", "123456.5",
     msg::TOO_LONG_FOR_DECIMALS},
    {"no point and too long", 8, NUMBER_2, "", "1234567<Enter>", EXIT_NONE, "", "1234567 ",
     msg::TOO_LONG_FOR_DECIMALS},
    {"negative zero loses its minus", 8, NUMBER_2, "", "-0.00<Enter>", EXIT_NEXT, "0.00", "    0.00",
     NO_MESSAGE},
    {"third decimal refused", 8, NUMBER_2, "", "1.234", EXIT_NONE, "", "1.23    ", msg::TOO_MANY_DECIMALS, 0,
     5},
    {"letter in number", 8, NUMBER_2, "", "ab", EXIT_NONE, "", "        ", msg::NUMERIC_FIELD, 0, 1},
    {"minus after the start", 8, NUMBER_2, "", "1-", EXIT_NONE, "", "1       ", msg::MINUS_ONLY_AT_START, 0,
     2},
    {"second point", 8, NUMBER_2, "", "1..", EXIT_NONE, "", "1.      ", msg::POINT_ALREADY_THERE, 0, 3},
    {"c empties the field", 8, NUMBER_2, "42", "12c", EXIT_NONE, "", "        ", NO_MESSAGE, 0, 1},
    {"number start text aligned left", 8, NUMBER_2, "   12.50", "<Enter>", EXIT_NEXT, "12.50", "   12.50",
     NO_MESSAGE},
    {"insert after a leading minus", 8, NUMBER_2, "-5", "<Ins>3<Enter>", EXIT_NEXT, "-35.00", "  -35.00",
     NO_MESSAGE},
    {"right does not cross blanks", 8, NUMBER_2, "", "<Right>", EXIT_NONE, "", "        ", NO_MESSAGE, 0, 1},
    {"right over digits", 8, NUMBER_2, "12", "<Right><Right><Right>", EXIT_NONE, "", "12      ", NO_MESSAGE,
     0, 3},
    {"surplus zeros of shown text dropped", 8, NUMBER_2, "1.250", "<Enter>", EXIT_NEXT, "1.25", "    1.25",
     NO_MESSAGE},
    {"surplus decimals of shown text", 8, NUMBER_2, "1.255", "<Enter>", EXIT_NONE, "", "1.255   ",
     msg::TOO_LONG_FOR_DECIMALS},
    {"inner blank is no number", 8, NUMBER_2, "1 2", "<Enter>", EXIT_NONE, "", "1 2     ",
     msg::NUMERIC_FIELD},
    {"failed number left upwards keeps raw text", 8, NUMBER_2, "1.255", "<Up>", EXIT_PREVIOUS, "1.255   ",
     "1.255   ", NO_MESSAGE, 1},
    // NUMBER without decimals
    {"minus zero is zero", 4, NUMBER_0, "", "-0<Enter>", EXIT_NEXT, "0", "   0", NO_MESSAGE},
    {"minus and leading zeros", 4, NUMBER_0, "", "-007<Enter>", EXIT_NEXT, "-7", "  -7", NO_MESSAGE},
    {"empty integer", 4, NUMBER_0, "", "<Enter>", EXIT_NEXT, "0", "   0", NO_MESSAGE},
    {"point in an integer field", 4, NUMBER_0, "", "1.", EXIT_NONE, "", "1   ", msg::INTEGER_FIELD},
    {"integer with shown zero decimals", 4, NUMBER_0, "12.0", "<Enter>", EXIT_NEXT, "12", "  12", NO_MESSAGE},
    // NUMBER kept as typed, full field (the postcode)
    {"full field half filled", 4, POSTCODE, "", "12<Enter>", EXIT_NONE, "", "12  ",
     msg::FULL_FIELD_NOT_FILLED, 0, 3},
    {"full field left upwards", 4, POSTCODE, "", "12<Up>", EXIT_PREVIOUS, "12  ", "12  ", NO_MESSAGE, 1},
    {"postcode kept as typed", 4, POSTCODE, "", "0815<Enter>", EXIT_NEXT, "0815", "0815", NO_MESSAGE},
    {"kept text is not aligned left", 4, POSTCODE, " 815", "<Enter>", EXIT_NONE, "", " 815",
     msg::FULL_FIELD_NOT_FILLED, 0, 1},

    // FREE_TEXT
    {"trailing blanks removed", 10, FREE, "", "Hallo  <Enter>", EXIT_NEXT, "Hallo", "Hallo     ", NO_MESSAGE},
    {"start text kept", 10, FREE, "Text", "<Enter>", EXIT_NEXT, "Text", "Text      ", NO_MESSAGE},
    {"insert pushes the last character out", 10, FREE, "ABCDEFGHIJ", "<Ins>X<Enter>", EXIT_NEXT, "XABCDEFGHI",
     "XABCDEFGHI", NO_MESSAGE},
    {"overwrite is the default", 10, FREE, "ABCDE", "X<Enter>", EXIT_NEXT, "XBCDE", "XBCDE     ", NO_MESSAGE},
    {"delete", 10, FREE, "ABCDE", "<Right><Del><Enter>", EXIT_NEXT, "ACDE", "ACDE      ", NO_MESSAGE},
    {"backspace", 10, FREE, "ABCDE", "<C-Right><BS><Enter>", EXIT_NEXT, "ABCD", "ABCD      ", NO_MESSAGE},
    {"backspace at the start", 10, FREE, "ABCDE", "<BS><Enter>", EXIT_NEXT, "ABCDE", "ABCDE     ",
     NO_MESSAGE},
    {"backspace keeps insert mode", 10, FREE, "ABCDE", "<Right><Right><Ins><BS>X<Enter>", EXIT_NEXT, "AXCDE",
     "AXCDE     ", NO_MESSAGE},
    {"ctrl end clears to the end", 10, FREE, "ABCDE", "<Right><Right><C-End><Enter>", EXIT_NEXT, "AB",
     "AB        ", NO_MESSAGE},
    {"ctrl left and ctrl right", 10, FREE, "ABC", "<C-Right>D<C-Left>X<Enter>", EXIT_NEXT, "XBCD",
     "XBCD      ", NO_MESSAGE},
    {"ctrl right on a full field", 3, FREE, "ABC", "<C-Right>X<Enter>", EXIT_NEXT, "ABX", "ABX", NO_MESSAGE},
    {"right crosses blanks in free text", 10, FREE, "", "<Right><Right>A<Enter>", EXIT_NEXT, "  A",
     "  A       ", NO_MESSAGE},
    {"right stops at the last column", 3, FREE, "", "<Right><Right><Right><Right>A<Enter>", EXIT_NEXT, "  A",
     "  A", NO_MESSAGE},
    {"left stops at the start", 3, FREE, "", "<Left>A<Enter>", EXIT_NEXT, "A", "A  ", NO_MESSAGE},
    {"typing stays in the last column", 3, FREE, "", "ABCDE<Enter>", EXIT_NEXT, "ABE", "ABE", NO_MESSAGE},
    {"control codes ignored", 10, FREE, "", "<key:1>A<key:31><Enter>", EXIT_NEXT, "A", "A         ",
     NO_MESSAGE},
    {"other extended keys ignored", 10, FREE, "", "<Center><scan:30>A<scan:132><Enter>", EXIT_NEXT, "A",
     "A         ", NO_MESSAGE},
    {"code 255 is a character", 3, FREE, "", "<key:255><Enter>", EXIT_NEXT, "\u00a0", "\u00a0  ", NO_MESSAGE},
    {"tab is next", 10, FREE, "", "A<Tab>", EXIT_NEXT, "A", "A         ", NO_MESSAGE},
    {"down is next", 10, FREE, "", "A<Down>", EXIT_NEXT, "A", "A         ", NO_MESSAGE},
    {"shift tab is previous", 10, FREE, "", "A<S-Tab>", EXIT_PREVIOUS, "A", "A         ", NO_MESSAGE},
    {"home", 10, FREE, "", "A<Home>", EXIT_HOME, "A", "A         ", NO_MESSAGE},
    {"page up", 10, FREE, "", "A<PgUp>", EXIT_PAGE_UP, "A", "A         ", NO_MESSAGE},
    {"page down", 10, FREE, "", "A<PgDn>", EXIT_PAGE_DOWN, "A", "A         ", NO_MESSAGE},
    {"end", 10, FREE, "", "A<End>", EXIT_END, "A", "A         ", NO_MESSAGE},
    {"function key", 10, FREE, "", "A<F10>", EXIT_FUNCTION_KEY, "A", "A         ", NO_MESSAGE},
    {"kept as typed keeps blanks", 10, fieldFlags(FREE_TEXT, KEEP_AS_TYPED), "", "A<Enter>", EXIT_NEXT,
     "A         ", "A         ", NO_MESSAGE},
    {"mandatory empty", 10, fieldFlags(FREE_TEXT, MANDATORY), "", "<Enter>", EXIT_NONE, "", "          ",
     msg::INPUT_REQUIRED},
    {"mandatory blanks left upwards", 10, fieldFlags(FREE_TEXT, MANDATORY), "", "<Up>", EXIT_PREVIOUS,
     "          ", "          ", NO_MESSAGE, 1},
    {"mandatory left with escape", 10, fieldFlags(FREE_TEXT, MANDATORY), "", "<Esc>", EXIT_ESCAPE,
     "          ", "          ", NO_MESSAGE, 1},
    {"mandatory end stays", 10, fieldFlags(FREE_TEXT, MANDATORY), "", "<End>", EXIT_NONE, "", "          ",
     msg::INPUT_REQUIRED},
    {"full field of free text", 4, fieldFlags(FREE_TEXT, FULL_FIELD), "AB D", "<Enter>", EXIT_NONE, "",
     "AB D", msg::FULL_FIELD_NOT_FILLED, 0, 3},
    {"capitals", 10, CAPITALS, "", "aäöüb<Enter>", EXIT_NEXT, "AÄÖÜB", "AÄÖÜB     ", NO_MESSAGE},
    {"sharp s refused in capitals", 10, CAPITALS, "", "ß", EXIT_NONE, "", "          ",
     msg::CHARACTER_NOT_ALLOWED, 0, 1},
    {"sharp s taken without capitals", 10, FREE, "", "ß<Enter>", EXIT_NEXT, "ß", "ß         ", NO_MESSAGE},
    {"free text b takes everything", 10, FREE_B, "", "a.* <Enter>", EXIT_NEXT, "a.*", "a.*       ",
     NO_MESSAGE},

    // YES_NO
    {"yes no refuses others", 1, YES_NO_FIELD, "", "x", EXIT_NONE, "", " ", msg::YES_OR_NO_ONLY},
    {"small j", 1, YES_NO_FIELD, "", "j<Enter>", EXIT_NEXT, "j", "j", NO_MESSAGE},
    {"capital N", 1, YES_NO_FIELD, "", "N<Enter>", EXIT_NEXT, "N", "N", NO_MESSAGE},
    // LETTER_RANGE up to C
    {"letter above the range", 1, LETTERS_TO_C, "", "D", EXIT_NONE, "", " ", msg::OUT_OF_RANGE},
    {"letter in range", 1, LETTERS_TO_C, "", "B<Enter>", EXIT_NEXT, "B", "B", NO_MESSAGE},
    {"small letter is outside the range", 1, LETTERS_TO_C, "", "a", EXIT_NONE, "", " ", msg::OUT_OF_RANGE},
    // FILE_PATTERN and FILE_NAME
    {"pattern takes wildcards", 8, PATTERN, "", "B*?<Enter>", EXIT_NEXT, "B*?", "B*?     ", NO_MESSAGE},
    {"special file name characters", 16, PATTERN, "", "!#$%&'()-@^_`{}~<Enter>", EXIT_NEXT,
     "!#$%&'()-@^_`{}~", "!#$%&'()-@^_`{}~", NO_MESSAGE},
    {"pattern refuses a point", 8, PATTERN, "", ".", EXIT_NONE, "", "        ", msg::CHARACTER_NOT_ALLOWED},
    {"name refuses a star", 8, NAME, "", "*", EXIT_NONE, "", "        ", msg::CHARACTER_NOT_ALLOWED},
    {"name refuses a question mark", 8, NAME, "", "?", EXIT_NONE, "", "        ", msg::CHARACTER_NOT_ALLOWED},
    {"name refuses a point", 8, NAME, "", ".", EXIT_NONE, "", "        ", msg::CHARACTER_NOT_ALLOWED},
    {"name refuses small letters", 8, NAME, "", "a", EXIT_NONE, "", "        ", msg::CHARACTER_NOT_ALLOWED},
    {"name refuses a blank", 8, NAME, "", " ", EXIT_NONE, "", "        ", msg::CHARACTER_NOT_ALLOWED},
    {"name in capitals", 8, NAME_IN_CAPITALS, "", "brief1<Enter>", EXIT_NEXT, "BRIEF1", "BRIEF1  ",
     NO_MESSAGE},
    {"umlaut is no file name character", 8, NAME_IN_CAPITALS, "", "ä", EXIT_NONE, "", "        ",
     msg::CHARACTER_NOT_ALLOWED},
};

// gtest builds a new fixture object for each row, so rows can be added, removed or reordered
// without regard to their neighbours.
class FieldCases : public DialogTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldCases, KeysGiveTextExitAndMessage) {
  const FieldCase& c = GetParam();
  // Blanks go first over the whole width, because the start text may be shorter than the field and
  // the editor takes the screen columns as its content.
  put(ROW, COLUMN, std::string(static_cast<std::size_t>(c.length), ' '));
  put(ROW, COLUMN, c.start);
  press(c.keys);
  // -1 is neither of the two expected values, so a call that left fieldIncomplete unset would fail
  // the comparison below.
  rig.fields.fieldIncomplete = -1;
  // returns() gives false when the keys ran out before editField came back, which is how the
  // EXIT_NONE rows end.
  const bool left = returns([&] { rig.fields.editField({ROW, COLUMN, c.length, c.flags}); });

  // The last column is inclusive, hence the - 1: length 8 at column 20 reads columns 20 to 27.
  // Screen and message are compared for both outcomes, before the paths part.
  EXPECT_EQ(text(ROW, COLUMN, COLUMN + c.length - 1), c.shown);
  EXPECT_EQ(messageLine(), c.message == NO_MESSAGE ? "" : messageText(c.message));
  // Text, exit code and incomplete flag are results of a finished call, so for a field still being
  // edited only the cursor is left to check.
  if (c.exit == 0) {
    EXPECT_FALSE(left) << "the field was left with exit " << rig.fields.fieldExit;
    if (c.cursor != 0) {
      EXPECT_EQ(console().cursorColumn(), COLUMN + c.cursor - 1);
    }
    EXPECT_EQ(console().cursorRow(), ROW);
    return;
  }
  // ASSERT ends the test here, since the values below would mean nothing if the call had not
  // returned.
  ASSERT_TRUE(left) << "still in the field";
  EXPECT_EQ(rig.fields.fieldExit, c.exit);
  EXPECT_EQ(toUtf8(rig.fields.fieldText), c.result);
  EXPECT_EQ(rig.fields.fieldIncomplete, c.incomplete);
}

// A case is named by its words joined with "_"; a name with any other
// character than letters, digits and blanks is refused by the test registry.
INSTANTIATE_TEST_SUITE_P(AllTypes, FieldCases, ::testing::ValuesIn(FIELD_CASES),
                         [](const ::testing::TestParamInfo<FieldCase>& caseInfo) {
                           // "digit in range" turns into "digit_in_range". gtest also demands
                           // unique names within the suite, so two rows must not share one.
                           std::string name = caseInfo.param.name;
                           for (char& ch : name) ch = ch == ' ' ? '_' : ch;
                           return name;
                         });

using FieldInputTest = DialogTest;

// Every round queues a single key and that key must leave the field by itself. functionKeyNumber
// counts from 1, so F1 gives 1 and F10 gives 10.
TEST_F(FieldInputTest, FunctionKeyNumberFollowsTheScanCode) {
  for (int n = 1; n <= 10; ++n) {
    host.press(fkey(n));
    rig.fields.editField({ROW, COLUMN, 5, FREE});
    EXPECT_EQ(rig.fields.fieldExit, EXIT_FUNCTION_KEY);
    EXPECT_EQ(rig.fields.functionKeyNumber, n);
  }
}

// The brackets at columns 19 and 26 touch the field in columns 20 to 25 and would show a colour or
// a character that spills over by one. 0x07 is light grey on black, 0x70 the same pair reversed.
TEST_F(FieldInputTest, InverseWhileActiveNormalAfterwardsAndRestoreAttribute) {
  put(ROW, COLUMN - 1, "[");
  put(ROW, COLUMN + 6, "]");
  press("ab");
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 6, FREE}); }));
  for (int c = COLUMN; c < COLUMN + 6; ++c) EXPECT_EQ(console().attrAt(ROW, c), 0x70) << c;
  EXPECT_EQ(console().attrAt(ROW, COLUMN - 1), 0x07);
  EXPECT_EQ(console().attrAt(ROW, COLUMN + 6), 0x07);
  EXPECT_EQ(rig.messages.messageRestoreAttribute, 5);
  EXPECT_TRUE(console().cursorVisible());

  // The interrupted call left "ab" on the screen, and the new call takes it as its start text.
  // Enter is therefore enough to leave the field with the text intact.
  press("<Enter>");
  rig.fields.editField({ROW, COLUMN, 6, FREE});
  for (int c = COLUMN; c < COLUMN + 6; ++c) EXPECT_EQ(console().attrAt(ROW, c), 0x07) << c;
  EXPECT_EQ(rig.messages.messageRestoreAttribute, 1);
  EXPECT_EQ(text(ROW, COLUMN - 1, COLUMN + 6), "[ab    ]");
}

// The refused letter must not move the cursor, so it is expected back in the first column even
// though a message was written elsewhere on the screen in the meantime.
TEST_F(FieldInputTest, MessageKeepsFieldColoursAndGoesWithTheNextKey) {
  press("a");
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 4, NUMBER_2}); }));
  EXPECT_EQ(messageLine(), messageText(msg::NUMERIC_FIELD));
  // After the message the colours are the field's again and the cursor is back in it.
  EXPECT_EQ(console().attribute(), 0x70);
  EXPECT_EQ(console().cursorRow(), ROW);
  EXPECT_EQ(console().cursorColumn(), COLUMN);
  // The message of the first call is still on the screen at this point. One accepted key in a
  // second call has to be enough to clear it.
  press("1");
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 4, NUMBER_2}); }));
  EXPECT_EQ(messageLine(), "");
}

// The shape is read while the call is cut off inside the field, and compared with the shapes the
// rig's pages hold, so the test does not depend on the adapter's scan lines.
TEST_F(FieldInputTest, InsertModeShowsTheInsertCursorAndLeftEndsIt) {
  press("<Ins>");
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 5, FREE}); }));
  EXPECT_EQ(console().cursorStart(), rig.pages.insertCursor.start);
  EXPECT_EQ(console().cursorEnd(), rig.pages.insertCursor.end);
  press("<Ins><Ins><Left>");
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 5, FREE}); }));
  EXPECT_EQ(console().cursorStart(), rig.pages.normalCursor.start);
  EXPECT_EQ(console().cursorEnd(), rig.pages.normalCursor.end);
}

TEST(FieldInputMono, CursorShapesOfTheMonochromeAdapter) {
  TestHost host;
  TempDir dir;
  DialogRig rig(host, dir.path, true);
  host.press(ext(keys::SCAN_INS));
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 5, FREE}); }));
  EXPECT_EQ(rig.pc.console.cursorStart(), 8);
  EXPECT_EQ(rig.pc.console.cursorEnd(), 13);
  // Ins toggles. The new call starts with insert mode off, so the first press turns it on and the
  // second turns it off again.
  host.press(ext(keys::SCAN_INS)).press(ext(keys::SCAN_INS));
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 5, FREE}); }));
  EXPECT_EQ(rig.pc.console.cursorStart(), 11);
  EXPECT_EQ(rig.pc.console.cursorEnd(), 13);
}

// The first call uses up Ins and Tab, the second X and Enter. If insert mode survived the first
// call, X would push the text along and give "XAB"; overwriting gives "XBC".
TEST_F(FieldInputTest, InsertModeStartsOffInEveryCall) {
  put(ROW, COLUMN, "ABC");
  press("<Ins><Tab>X<Enter>");
  rig.fields.editField({ROW, COLUMN, 3, FREE});
  rig.fields.editField({ROW, COLUMN, 3, FREE});
  EXPECT_EQ(rig.fields.fieldText, "XBC");
}

// A lands in column 79 and B in column 80; C then replaces B, because typing stays in the last
// column. Plain PC text output past column 80 of row 25 would scroll the screen and move the text
// up to row 24, which the checks on row 25 would notice.
TEST_F(FieldInputTest, FieldEndingInColumnEightyKeepsTheCursorInside) {
  press("ABC");
  EXPECT_FALSE(returns([&] { rig.fields.editField({25, 79, 2, FREE}); }));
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
  // Runs before the next key is handed out, so it sees the screen as the previous key left it. It
  // may stay empty, in which case the host behaves like a plain TestHost.
  std::function<void()> check;
  Key waitKey() override {
    if (check) check();
    return TestHost::waitKey();
  }
};

// Runs 14 flag sets at 6 places with 1500 keys each. The screen is not reset between calls of one
// run, so each call starts with whatever text the previous one left, which leads to states a fixed
// table would hardly reach.
TEST(FieldInputSweep, RandomKeysNeverLeaveTheField) {
  const std::int16_t flagSets[] = {FREE,
                                   FREE_B,
                                   NUMBER_2,
                                   NUMBER_0,
                                   POSTCODE,
                                   YES_NO_FIELD,
                                   DIGITS_MAX_4,
                                   ONE_TO_SIX,
                                   LETTERS_TO_C,
                                   fieldFlags(FILE_PATTERN, MANDATORY | UPPER_CASE),
                                   NAME,
                                   fieldFlags(FREE_TEXT, UPPER_CASE | FULL_FIELD | MANDATORY),
                                   fieldFlags(NUMBER, 0, 4),
                                   fieldFlags(NUMBER, KEEP_AS_TYPED, 127)};
  struct Place {
    int row, column, length;
  };
  // Chosen for the edges: a single cell in the top left and bottom right corners, fields ending
  // exactly at column 80 (71 + 10 - 1 and 61 + 20 - 1), and one that fills a whole row.
  const Place places[] = {{10, 20, 8}, {1, 1, 1}, {25, 80, 1}, {25, 71, 10}, {24, 61, 20}, {3, 1, 80}};
  // The fixed seed makes a failure repeatable with the same standard library. All runs draw from
  // this one generator, so adding a place or a flag set changes the keys of every run after it.
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> anyByte(0, 255);
  // Starts at 1 because on the PC a character code of 0 announces an extended key; those are
  // produced separately, with scan codes from 0.
  std::uniform_int_distribution<int> anyCharacter(1, 255);
  std::uniform_int_distribution<int> kind(0, 9);
  // Esc, Enter and Tab. Random characters alone would hit them rarely, and the checks after
  // editField need calls that return.
  const std::string exitChars = "\x1b\r\t";
  TempDir dir;

  for (const Place& place : places) {
    for (std::int16_t flags : flagSets) {
      // Host and rig are new for each combination, so no leftover key or message reaches the next
      // one.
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
      // The message line is exempt only from MESSAGE_COLUMN to column 77; the rest of that row has
      // to stay as it was.
      const auto outside = [&](int r, int c) {
        const bool inField = r == place.row && c >= place.column && c < place.column + place.length;
        const bool inMessageLine = r == MESSAGE_ROW && c >= MESSAGE_COLUMN && c <= 77;
        return !inField && !inMessageLine;
      };
      // Taken after the random fill and before the first call. It must be complete before
      // unchangedOutside runs, which indexes it without checking its size.
      std::vector<std::uint16_t> before;
      for (int r = 1; r <= SCREEN_ROWS; ++r) {
        for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
          // Character in the low byte, attribute in the high byte: 'A' in 0x07 is stored as
          // 0x0741. The shift binds tighter than the |, so no parentheses are needed.
          before.push_back(static_cast<std::uint16_t>(console.charAt(r, c) | console.attrAt(r, c) << 8));
        }
      }
      const auto unchangedOutside = [&] {
        for (int r = 1; r <= SCREEN_ROWS; ++r) {
          for (int c = 1; c <= SCREEN_COLUMNS; ++c) {
            if (!outside(r, c)) continue;
            const auto now = static_cast<std::uint16_t>(console.charAt(r, c) | console.attrAt(r, c) << 8);
            // Cells were stored row by row, so with 80 columns row 2, column 1 is entry 80.
            if (now != before[static_cast<std::size_t>((r - 1) * SCREEN_COLUMNS + c - 1)]) return false;
          }
        }
        return true;
      };
      int violations = 0;
      // Counts only the reads that found the cursor inside, because || skips its right side
      // otherwise. Every 20th of them compares the whole screen.
      int waits = 0;
      host.check = [&] {
        const bool cursorInside = console.cursorRow() == place.row &&
                                  console.cursorColumn() >= place.column &&
                                  console.cursorColumn() < place.column + place.length;
        // The whole screen is compared now and then; every key would make the test slow.
        if (!cursorInside || (++waits % 20 == 0 && !unchangedOutside())) ++violations;
      };
      for (int i = 0; i < 1500; ++i) {
        // Of ten values, five give a character, four an extended key and one an exit key. The exit
        // key follows i % 3, so Esc comes up regularly and frees a field whose content would hold
        // back Enter.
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
        // Has no exit condition of its own: the loop ends when the keys run out and RunEnded is
        // thrown from inside editField.
        for (;;) {
          rig.fields.editField({static_cast<std::int16_t>(place.row), static_cast<std::int16_t>(place.column),
                                static_cast<std::int16_t>(place.length), flags});
          ++calls;
          EXPECT_TRUE(unchangedOutside());
          EXPECT_LE(rig.fields.fieldText.size(), static_cast<std::size_t>(place.length));
          // The two bounds rely on the numeric order of the exit codes. A new code outside this
          // span would fail here.
          EXPECT_GE(rig.fields.fieldExit, EXIT_ESCAPE);
          EXPECT_LE(rig.fields.fieldExit, EXIT_NEXT);
        }
      } catch (const RunEnded&) {
      }
      EXPECT_EQ(violations, 0) << "flags " << flags << " at " << place.row << "," << place.column;
      // Without one completed call the checks inside the loop would never have run, and the test
      // would pass without having shown anything.
      EXPECT_GT(calls, 0);
    }
  }
}

// Every single key once in each state that matters (empty, full, cursor in
// the last column, insert mode), for every field type, in a field that ends
// at column 80 of row 25.
TEST(FieldInputSweep, EveryKeyInEveryStateStaysInTheField) {
  // 9 flag sets, 4 start texts, 4 states and 511 keys make 73,584 calls, which is why one host and
  // one rig serve them all.
  const std::int16_t flagSets[] = {FREE,         FREE_B,
                                   NUMBER_2,     POSTCODE,
                                   YES_NO_FIELD, fieldFlags(DIGITS, 0, 9),
                                   LETTERS_TO_C, fieldFlags(FILE_PATTERN, UPPER_CASE),
                                   NAME};
  const char* states[] = {"", "<C-Right>", "<Ins>", "<C-Right><Ins>"};
  // The second text fills all ten columns. "A" is content that a number or digits field would not
  // accept from the keyboard but may still find on the screen.
  const char* starts[] = {"", "1234567890", "-1.5", "A"};
  constexpr int ROW25 = 25, FIRST = 71, LENGTH = 10;
  TempDir dir;
  GuardedHost host;
  DialogRig rig(host, dir.path);
  Console& console = rig.pc.console;
  // Row 24 and the part of row 25 before the field are filled with marks. If the screen scrolled,
  // the field's own columns would move up into row 24 and overwrite marks there.
  for (int c = 1; c <= SCREEN_COLUMNS; ++c) console.setCell(24, c, '#', 0x1F);
  for (int c = 1; c < FIRST; ++c) console.setCell(ROW25, c, '#', 0x1F);
  int violations = 0;
  // No upper limit is tested, because the field ends at the last column of the screen.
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
          // The previous round's text and colours are still in these cells, as the rig is shared,
          // so they are reset before the start text goes in.
          for (int c = FIRST; c < FIRST + LENGTH; ++c) console.setCell(ROW25, c, ' ', 0x07);
          const std::string bytes = cp437(start);
          // Writes one cell per byte without a limit, so a start text must not exceed LENGTH.
          for (std::size_t i = 0; i < bytes.size(); ++i) {
            console.setCell(ROW25, FIRST + static_cast<int>(i), static_cast<std::uint8_t>(bytes[i]), 0x07);
          }
          // Needed because a key that left the field by itself leaves the Esc of that round in the
          // queue. It would otherwise end the next call before its own keys were read.
          host.keys.clear();
          for (Key k : parseKeys(state)) host.keys.push_back(k);
          host.keys.push_back(key);
          // Esc leaves a field whatever it holds, so editField returns even if the key under test
          // was refused or the content fails its checks.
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
