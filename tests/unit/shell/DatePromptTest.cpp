/*
 * Checks the prompt that asks for today's date when the machine's year is before 1985. Each test
 * scripts key presses, lets the prompt read them from its field on row 21, and then looks at the
 * machine's date, the beeps and the screen. An accepted answer sets the date and ends the call; a
 * refused one beeps and leaves the prompt waiting for a correction.
 */
#include <gtest/gtest.h>

#include "DialogFixture.h"
#include "shell/DatePrompt.h"

namespace zpa::test {
namespace {

// 52 characters, exactly columns 12 to 63 of row 21; column 64 stays blank before the field.
constexpr const char* PROMPT = "Bitte geben Sie das heutige Datum ein (tt.mm.jjjj) :";

class DatePromptTest : public DialogTest {
 protected:
  void SetUp() override {
    // Starts from a year for which the prompt is needed; the events are then cleared so that a
    // test sees only its own.
    ASSERT_TRUE(rig.pc.date.set(1980, 6, 1));
    host.events.clear();
  }
  DatePrompt prompt{rig.pc, rig.messages, rig.fields};
  // The field is ten columns wide, the length of tt.mm.jjjj.
  std::string field() { return trimmed(text(21, 65, 74)); }
};

// 1984 and 1985 sit on either side of the limit.
TEST_F(DatePromptTest, NeededForYearsBefore1985) {
  const struct {
    int year;
    bool needed;
  } cases[] = {{1980, true},  {1984, true},  {1985, false}, {1999, false},
               {2000, false}, {2026, false}, {2099, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(rig.pc.date.set(c.year, 1, 1));
    EXPECT_EQ(prompt.needed(), c.needed) << c.year;
  }
}

struct DateCase {
  const char* keys;
  int year, month, day;  // 0: refused
};

TEST_F(DatePromptTest, AcceptedAndRefusedAnswers) {
  const DateCase cases[] = {
      {"1.2.1990<Enter>", 1990, 2, 1},
      {"01.02.90<Enter>", 1990, 2, 1},
      {"24.12.2026<Enter>", 2026, 12, 24},
      {"1.1.1985<Tab>", 1985, 1, 1},
      {"29.2.1988<Enter>", 1988, 2, 29},
      {"29.2.2000<Enter>", 2000, 2, 29},
      {"31.12.2099<Enter>", 2099, 12, 31},
      {"7.7.1991<Esc>", 1991, 7, 7},  // every exit key submits
      {"7.7.1991<Up>", 1991, 7, 7},
      {"7.7.1991<F1>", 1991, 7, 7},
      {"1.2<Enter>", 0, 0, 0},
      {"1-2-1990<Enter>", 0, 0, 0},
      {"31.2.1990<Enter>", 0, 0, 0},
      {"29.2.1989<Enter>", 0, 0, 0},
      {"1.13.1990<Enter>", 0, 0, 0},
      {"0.1.1990<Enter>", 0, 0, 0},
      {"001.1.1990<Enter>", 0, 0, 0},
      {"1.2.199<Enter>", 0, 0, 0},
      {"1.2.19900<Enter>", 0, 0, 0},
      {"1.2.1984<Enter>", 0, 0, 0},  // DOS takes it, the year check does not
      {"1.2.84<Enter>", 0, 0, 0},
      {"1.2.05<Enter>", 0, 0, 0},  // two digits are 19xx
      {"1.2.2100<Enter>", 0, 0, 0},
      {"a.b.cdef<Enter>", 0, 0, 0},
      {"1. 2.1990<Enter>", 0, 0, 0},
      {"..<Enter>", 0, 0, 0},
      {"<Enter>", 0, 0, 0},
  };
  // Each case starts afresh, because a refused one leaves its text in the field, and perhaps keys
  // and events too.
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.keys);
    host.keys.clear();
    host.events.clear();
    ASSERT_TRUE(rig.pc.date.set(1980, 6, 1));
    put(21, 65, "          ");
    press(c.keys);
    // After a refusal the prompt wants more keys and the script has none left, so the call does
    // not return normally.
    const bool accepted = returns([&] { prompt.askTodaysDate(); });
    EXPECT_EQ(accepted, c.year != 0);
    if (accepted) {
      EXPECT_EQ(rig.pc.date.year(), c.year);
      EXPECT_EQ(rig.pc.date.month(), c.month);
      EXPECT_EQ(rig.pc.date.day(), c.day);
      EXPECT_EQ(beeps(), 0);
      EXPECT_EQ(rig.messages.messageShown, 1);
    } else {
      // One refusal makes two beeps.
      EXPECT_EQ(beeps(), 2);
      // The prompt and the typed text stay for the correction.
      EXPECT_EQ(text(21, 12, 63), PROMPT);
      EXPECT_EQ(console().cursorRow(), 21);
      EXPECT_EQ(console().cursorColumn(), 65);
    }
  }
}

// No exit key is pressed, so the call is cut off in the middle of typing and the screen can be
// checked as the user sees it then.
TEST_F(DatePromptTest, PromptAndFieldPositions) {
  press("1.2");
  EXPECT_FALSE(returns([&] { prompt.askTodaysDate(); }));
  EXPECT_EQ(text(21, 12, 63), PROMPT);
  EXPECT_EQ(text(21, 64, 64), " ");
  // The first key typed did not blank the prompt.
  EXPECT_EQ(text(21, 65, 74), "1.2       ");
  // All ten columns are inverted, including those still blank; 0x70 is the prompt's 0x07 with
  // foreground and background swapped.
  for (int c = 65; c <= 74; ++c) EXPECT_EQ(console().attrAt(21, c), 0x70);
  EXPECT_EQ(console().attrAt(21, 12), 0x07);
}

TEST_F(DatePromptTest, RefusedTextIsCorrectedInTheField) {
  // The refusal puts the cursor back at the start of the field. Ctrl-Right moves it behind the
  // "1.2" still standing there, so ".1990" completes the date instead of overwriting it.
  press("1.2<Enter><C-Right>.1990<Enter>");
  prompt.askTodaysDate();
  EXPECT_EQ(beeps(), 2);
  EXPECT_EQ(rig.pc.date.year(), 1990);
  EXPECT_EQ(rig.pc.date.month(), 2);
  EXPECT_EQ(field(), "1.2.1990");
  EXPECT_EQ(text(21, 12, 63), PROMPT);
  EXPECT_EQ(host.events.back(), "date 1990-2-1");
}

}  // namespace
}  // namespace zpa::test
