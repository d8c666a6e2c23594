// Typing over a field's value (eingabe_ersetzen in ZPA.INI): the first
// printable key replaces what the field shows on entry; a cursor or editing
// key first keeps the DOS ways for that visit. Without the setting every
// case types over the value from its first cell, as under DOS.

#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "base/Messages.h"
#include "dialog/FieldInput.h"

namespace zpa::test {
namespace {

constexpr int ROW = 10;
constexpr int COLUMN = 20;

// One field with its starting value and keys, and the two results expected from the same typing
// without and with the setting.
struct ReplaceCase {
  const char* name;
  std::int16_t length;
  std::int16_t flags;
  const char* start;
  const char* keys;
  const char* dos;      // fieldText without the setting
  const char* replace;  // fieldText with it
};

// In the first case 7 overwrites the first cell of 19 and gives 79, or replaces the value and
// gives 7. With two decimals, 3 over 12.50 gives 32.50, or a fresh 3 that is completed to 3.00.
// After Ins, 7 pushes 19 to the right and the two-cell field keeps 71. The refused x does not use
// up the replacement, so the 7 after it still replaces.
const ReplaceCase CASES[] = {
    {"tax rate", 2, fieldFlags(NUMBER), "19", "7<Enter>", "79", "7"},
    {"search term", 20, fieldFlags(FREE_TEXT), "Schloßallee", "Groß<Enter>", "Großoßallee", "Groß"},
    {"file name", 8, fieldFlags(FILE_NAME, UPPER_CASE), "RECHNUNG", "paste60<Enter>", "PASTE60G", "PASTE60"},
    {"decimals", 8, fieldFlags(NUMBER, 0, 2), "12.50", "3<Enter>", "32.50", "3.00"},
    {"blank typed over", 6, fieldFlags(FREE_TEXT), "Name", " X<Enter>", " Xme", " X"},
    {"cursor key first", 2, fieldFlags(NUMBER), "19", "<Right>5<Enter>", "15", "15"},
    {"backspace first", 2, fieldFlags(NUMBER), "19", "<BS>7<Enter>", "79", "79"},
    {"insert first", 2, fieldFlags(NUMBER), "19", "<Ins>7<Enter>", "71", "71"},
    {"refused key keeps the value to replace", 2, fieldFlags(NUMBER), "19", "x7<Enter>", "79", "7"},
    {"c empties as ever", 2, fieldFlags(NUMBER), "19", "c5<Enter>", "5", "5"},
    {"empty field", 4, fieldFlags(FREE_TEXT), "", "ab<Enter>", "ab", "ab"},
    {"enter keeps the value", 20, fieldFlags(FREE_TEXT), "Schloßallee", "<Enter>", "Schloßallee",
     "Schloßallee"},
    {"digits", 1, fieldFlags(DIGITS, 0, 6), "5", "3<Enter>", "3", "3"},
};

class ReplaceOnType : public DialogTest, public ::testing::WithParamInterface<ReplaceCase> {
 protected:
  std::string typed(bool replace) {
    // typed() runs twice in one test on the same rig, so the settings start from their defaults
    // each time.
    rig.core.settings = Settings();
    if (replace) {
      EXPECT_TRUE(rig.core.settings.read("eingabe_ersetzen = ja\n").empty());
    }
    const ReplaceCase& c = GetParam();
    // Blanks the whole field first; a start value shorter than the field would otherwise leave
    // characters of the previous run behind it.
    put(ROW, COLUMN, std::string(static_cast<std::size_t>(c.length), ' '));
    put(ROW, COLUMN, c.start);
    press(c.keys);
    EXPECT_TRUE(returns([&] { rig.fields.editField({ROW, COLUMN, c.length, c.flags}); }));
    return toUtf8(rig.fields.fieldText);
  }
};

TEST_P(ReplaceOnType, FirstPrintableKeyReplacesTheValueOnlyWithTheSetting) {
  EXPECT_EQ(typed(false), GetParam().dos);
  EXPECT_EQ(typed(true), GetParam().replace);
}

INSTANTIATE_TEST_SUITE_P(Fields, ReplaceOnType, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<ReplaceCase>& caseInfo) {
                           // GoogleTest allows only letters, digits and underscores in the name of
                           // a parameterised case, so blanks are replaced.
                           std::string name = caseInfo.param.name;
                           for (char& ch : name) ch = ch == ' ' ? '_' : ch;
                           return name;
                         });

using ReplaceOnTypeTest = DialogTest;

TEST_F(ReplaceOnTypeTest, ARefusedKeyShowsItsMessageAndLeavesTheValue) {
  ASSERT_TRUE(rig.core.settings.read("eingabe_ersetzen = ja\n").empty());
  put(ROW, COLUMN, "19");
  press("x");
  EXPECT_FALSE(returns([&] { rig.fields.editField({ROW, COLUMN, 2, fieldFlags(NUMBER)}); }));
  EXPECT_EQ(text(ROW, COLUMN, COLUMN + 1), "19");
  EXPECT_EQ(messageLine(), messageText(msg::NUMERIC_FIELD));
  // The cursor has not left the first cell and the 19 is untouched, so the visit stands as it did
  // before the refused key.
  EXPECT_EQ(console().cursorColumn(), COLUMN);
}

}  // namespace
}  // namespace zpa::test
