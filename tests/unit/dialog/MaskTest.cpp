/*
 * These tests type through a form of several fields and check where the cursor ends up, which
 * values are kept and how the form reports its end. The fixture loads a three-field definition
 * before each test. editMask then starts a fresh pass, while resumeMask continues with the field
 * and values left in the mask object. Both publish their outcome through result, currentField,
 * maskValue and maskIncomplete, all of which stay readable when the scripted keys run out in
 * mid-form. A last test checks the stored definitions as plain number tables without running a
 * form.
 */
#include <gtest/gtest.h>

#include <array>
#include <span>

#include "DialogFixture.h"
#include "base/Messages.h"
#include "dialog/Mask.h"
#include "dialog/MaskDefinitions.h"

namespace zpa::test {
namespace {

// Three free-text fields on rows 5-7; the middle one is mandatory.
constexpr std::int16_t TEXT = fieldFlags(FREE_TEXT);
// THREE_FIELDS below starts with the field count, followed by row, column, length and flags for
// each field: 1 + 4 * 3 = 13 numbers.
constexpr std::int16_t TEXT_REQUIRED = fieldFlags(FREE_TEXT, MANDATORY);
// clang-format off
constexpr std::array<std::int16_t, 13> THREE_FIELDS = {3,
  5, 10, 6, TEXT,  6, 10, 6, TEXT_REQUIRED,  7, 10, 6, TEXT};
// clang-format on

class MaskTest : public DialogTest {
 protected:
  void SetUp() override { rig.mask.readMask(THREE_FIELDS); }
  // Fields are numbered from 1, as in maskValue itself, so value(1) is the field on row 5.
  std::string value(int i) { return toUtf8(rig.mask.maskValue[static_cast<std::size_t>(i)]); }
  // Which field the cursor stands in when the keys ran out.
  int fieldOfCursor() { return console().cursorRow() - 4; }
};

// Descriptors are numbered from 1 too, so slot 2 is the mandatory field on row 6. The second
// readMask replaces the first definition: the count goes from 3 to 12.
TEST_F(MaskTest, ReadMaskTakesCountAndDescriptors) {
  EXPECT_EQ(rig.mask.fieldCount, 3);
  EXPECT_EQ(rig.mask.descriptors[2].row, 6);
  EXPECT_EQ(rig.mask.descriptors[2].flags, TEXT_REQUIRED);
  rig.mask.readMask(masks::ADDRESS_FORM);
  EXPECT_EQ(rig.mask.fieldCount, 12);
  EXPECT_EQ(rig.mask.descriptors[7].flags, fieldFlags(NUMBER, KEEP_AS_TYPED | FULL_FIELD));  // the postcode
  EXPECT_EQ(rig.mask.descriptors[12].row, 19);
}

TEST_F(MaskTest, EnterThroughAllFieldsAsksOnceAndFinishes) {
  press("<Up>a<Enter>b<Enter>c<Enter>");
  EXPECT_FALSE(returns([&] { rig.mask.editMask(); }));
  // Up in the first field stays there; Enter in the last asks whether all is correct.
  EXPECT_EQ(messageLine(), messageText(msg::ASK_ALL_CORRECT));
  // This pass types over the letters the first one left on the screen. The additional Enter
  // accepts the default answer of the question, which is j.
  press("<Up>a<Enter>b<Enter>c<Enter><Enter>");
  rig.mask.editMask();
  EXPECT_EQ(rig.mask.result, MASK_DONE);
  EXPECT_EQ(value(1), "a");
  EXPECT_EQ(value(2), "b");
  EXPECT_EQ(value(3), "c");
  EXPECT_EQ(messageLine(), "");
}

// Typing n replaces the default answer. The form then goes on in field 3, where the question
// arose, and nothing typed so far is lost.
TEST_F(MaskTest, NoToTheQuestionStaysInTheSameFieldWithValuesKept) {
  press("a<Enter>b<Enter>c<Enter>n<Enter>");
  EXPECT_FALSE(returns([&] { rig.mask.editMask(); }));
  EXPECT_EQ(rig.mask.currentField, 3);
  EXPECT_EQ(fieldOfCursor(), 3);
  EXPECT_EQ(value(1), "a");
  EXPECT_EQ(value(2), "b");
  EXPECT_EQ(text(5, 10, 15), "a     ");
  EXPECT_EQ(text(7, 10, 15), "c     ");
}

TEST_F(MaskTest, PageDownStopsAtTheFirstIncompleteField) {
  // Field 2 was never entered: the not-complete message and the cursor goes there.
  press("a<PgDn>");
  EXPECT_FALSE(returns([&] { rig.mask.editMask(); }));
  EXPECT_EQ(messageLine(), messageText(msg::FIELD_NOT_COMPLETE));
  EXPECT_EQ(rig.mask.currentField, 2);
  EXPECT_EQ(fieldOfCursor(), 2);
  // The form is still being edited, so no outcome has been set; the refused page key must not
  // leave MASK_PAGE_DOWN behind.
  EXPECT_EQ(rig.mask.result, MASK_NONE);
}

TEST_F(MaskTest, AFieldLeftWithAFailedCheckCountsAsIncomplete) {
  // Field 2 (mandatory) is emptied and left upwards; PgDn in field 1 sends the user back to it.
  press("a<Enter>b<Enter>c<Up><C-End><Up><PgDn>");
  EXPECT_FALSE(returns([&] { rig.mask.editMask(); }));
  // Up leaves field 2 although its check fails, so the failure has to be remembered in
  // maskIncomplete for PgDn to find it later. Field 3 was left with a valid c and is not marked.
  EXPECT_EQ(rig.mask.maskIncomplete[2], 1);
  EXPECT_EQ(rig.mask.maskIncomplete[3], 0);
  EXPECT_EQ(rig.mask.currentField, 2);
  EXPECT_EQ(messageLine(), messageText(msg::FIELD_NOT_COMPLETE));
}

// The page key also completes field 3, in which it is pressed. With nothing incomplete, the
// question comes up, and after j the result tells which of the two keys ended the form.
TEST_F(MaskTest, PageKeysWithAllFieldsCompleteAskAndGiveTheirResult) {
  for (const auto& [key, result] : {std::pair{"<PgDn>", MASK_PAGE_DOWN}, std::pair{"<PgUp>", MASK_PAGE_UP}}) {
    host.keys.clear();
    press(std::string("a<Enter>b<Enter>c") + key + "j<Enter>");
    rig.mask.editMask();
    EXPECT_EQ(rig.mask.result, result);
  }
}

// In the first pass field 1 may stay empty, but the mandatory field 2 stops End on its way to
// field 3. In the second pass fields 1 and 2 are filled, so End arrives in field 3. That field has
// not been entered yet, but as the target it brings no message.
TEST_F(MaskTest, EndGoesToTheLastFieldOrTheFirstIncompleteOne) {
  press("<End>");
  EXPECT_FALSE(returns([&] { rig.mask.editMask(); }));
  EXPECT_EQ(rig.mask.currentField, 2);
  EXPECT_EQ(messageLine(), messageText(msg::FIELD_NOT_COMPLETE));

  host.keys.clear();
  press("a<Enter>b<Home><End>");
  EXPECT_FALSE(returns([&] { rig.mask.editMask(); }));
  EXPECT_EQ(rig.mask.currentField, 3);
  EXPECT_EQ(messageLine(), "");
}

TEST_F(MaskTest, HomeGoesToTheFirstField) {
  press("a<Enter>b<Enter><Home>");
  EXPECT_FALSE(returns([&] { rig.mask.editMask(); }));
  EXPECT_EQ(rig.mask.currentField, 1);
}

// A function key hands control to the caller in mid-form, with its number in functionKeyNumber.
// resumeMask must then find field 2 and the values as they were: a is not typed again, and
// Ctrl-Right moves behind the b so that x makes bx.
TEST_F(MaskTest, FunctionKeyReturnsAndResumeContinuesInTheSameField) {
  press("a<Enter>b<F5>");
  rig.mask.editMask();
  EXPECT_EQ(rig.mask.result, MASK_FUNCTION_KEY);
  EXPECT_EQ(rig.fields.functionKeyNumber, 5);
  EXPECT_EQ(rig.mask.currentField, 2);

  press("<C-Right>x<Enter>c<Enter><Enter>");
  rig.mask.resumeMask();
  EXPECT_EQ(rig.mask.result, MASK_DONE);
  EXPECT_EQ(value(1), "a");
  EXPECT_EQ(value(2), "bx");
  EXPECT_EQ(value(3), "c");
}

TEST_F(MaskTest, EscapeEndsAtOnceWithoutAQuestion) {
  press("a<Enter><Esc>");
  rig.mask.editMask();
  EXPECT_EQ(rig.mask.result, MASK_ESCAPE);
  EXPECT_EQ(messageLine(), "");
  EXPECT_TRUE(host.keys.empty());
}

// A fresh pass discards stored values and completion marks, so the old entry in slot 3 disappears
// and the field counts as incomplete. Field 1 is visited and takes its value from the screen,
// which is how alt gets into the result.
TEST_F(MaskTest, EditMaskStartsFromTheScreenButWithEmptyValues) {
  put(5, 10, "alt");
  press("<Esc>");
  rig.mask.maskValue[3] = "old";
  rig.mask.maskIncomplete[3] = 0;
  rig.mask.editMask();
  EXPECT_EQ(value(1), "alt");
  EXPECT_EQ(value(3), "");
  EXPECT_EQ(rig.mask.maskIncomplete[3], 1);
}

// The caller sets the range and the starting field before resuming. The first Up goes from 3 to 2;
// the second has no effect.
TEST_F(MaskTest, ResumeFromAChosenField) {
  rig.mask.firstField = 2;
  rig.mask.lastField = 3;
  rig.mask.currentField = 3;
  press("<Up><Up>");
  EXPECT_FALSE(returns([&] { rig.mask.resumeMask(); }));
  EXPECT_EQ(rig.mask.currentField, 2);  // first field 2 is the floor
}

// The stored definitions must stay on the screen and keep their fields apart.
TEST(MaskDefinitions, EveryDefinitionFitsTheScreen) {
  const std::span<const std::int16_t> definitions[] = {masks::ADDRESS_FORM,    masks::FIVE_DIGIT_ADDRESS_FORM,
                                                       masks::ARTICLE_FORM,    masks::ARTICLE_SELECTION_FORM,
                                                       masks::TEXT_BLOCK_FORM, masks::CONFIGURATION_FORM,
                                                       masks::DATA_FILE_MENU,  masks::TEXT_BLOCK_MENU,
                                                       masks::TEXT_MENU,       masks::TEXT_FILE_MENU};
  for (auto definition : definitions) {
    const int count = definition[0];
    // Asserted before the loop, because the indices below are computed from the count and a
    // shorter table would be read past its end.
    ASSERT_EQ(definition.size(), static_cast<std::size_t>(1 + 4 * count));
    ASSERT_LE(count, MAX_MASK_FIELDS);
    for (int i = 0; i < count; ++i) {
      const int row = definition[static_cast<std::size_t>(1 + 4 * i)];
      const int column = definition[static_cast<std::size_t>(2 + 4 * i)];
      const int length = definition[static_cast<std::size_t>(3 + 4 * i)];
      EXPECT_GE(row, 1);
      EXPECT_LE(row, 25);
      EXPECT_GE(column, 1);
      EXPECT_LE(column + length - 1, 80);
      // Neither a field nor an item touches the message line's columns on row 21.
      EXPECT_NE(row, MESSAGE_ROW);
      // Compares a field with the one before it in the table if both are on the same row; index 4
      // * i - 3 is the previous row. previousEnd is the first column behind that field: column 10
      // with length 6 gives 16, so the next may start at 16 but not at 15. Fields sharing a row
      // must therefore be listed from left to right.
      if (i > 0 && definition[static_cast<std::size_t>(4 * i - 3)] == row) {
        const int previousEnd =
            definition[static_cast<std::size_t>(4 * i - 2)] + definition[static_cast<std::size_t>(4 * i - 1)];
        EXPECT_LT(previousEnd, column + 1) << "fields overlap in row " << row;
      }
    }
  }
}

}  // namespace
}  // namespace zpa::test
