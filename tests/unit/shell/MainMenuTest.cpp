#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DialogFixture.h"
#include "base/Messages.h"
#include "shell/MainMenu.h"

namespace zpa::test {
namespace {

class MainMenuTest : public DialogTest {
 protected:
  void SetUp() override {
    // Page 3 is the menu; the start screen differs from it, both leave the
    // choice field blank.
    fillPage(3, 'm', 0x07);
    // Writes straight into the stored page, not to the screen. Only the character byte changes, so
    // the attribute set by fillPage stays.
    const auto blankOnPage3 = [this](int row, int column) {
      rig.pc.memory.setByte(PAGE_STORE_SEGMENT,
                            static_cast<std::uint16_t>(3 * PAGE_SIZE + Console::cellOffset(row, column)),
                            ' ');
    };
    blankOnPage3(18, 39);
    for (int c = MESSAGE_COLUMN; c <= 77; ++c) blankOnPage3(MESSAGE_ROW, c);
    startScreen();
  }
  // Also called between the cases of a loop, to wipe what the last run drew. The blanks have to
  // come after the fill, which would overwrite them.
  void startScreen() {
    for (int r = 1; r <= 25; ++r) put(r, 1, std::string(80, 's'));
    put(18, 39, " ");
    put(MESSAGE_ROW, MESSAGE_COLUMN, std::string(66, ' '));
  }
  // A wrong screen shows up as a changed name, so comparing calls checks the clearing too. The
  // name is captured by value because the action outlives this call.
  std::function<void()> record(std::string name) {
    return [this, name] {
      // The screen is cleared before an area starts.
      calls.push_back(name + (text(1, 1, 80) == std::string(80, ' ') ? "" : " on an uncleared screen"));
    };
  }
  MainMenuActions allAreas() {
    MainMenuActions a;
    a.addresses = record("addresses");
    a.articles = record("articles");
    a.texts = record("texts");
    a.configuration = record("configuration");
    // Records without looking at the screen, as the end may come while the menu is still shown.
    a.endProgram = [this] { calls.push_back("end"); };
    return a;
  }
  // True when the menu returned, false when it was still waiting for a key as they ran out. Each
  // run builds a new menu, so no state inside it passes from case to case.
  bool run(std::string_view keys, MainMenuActions actions) {
    press(keys);
    MainMenu menu(rig.core.context(), std::move(actions));
    return returns([&] { menu.runMainMenu(); });
  }
  // Probes the first and last row and the cell left of the choice field; the field itself is left
  // to the tests.
  bool showsPage3() {
    return text(1, 1, 80) == std::string(80, 'm') && text(25, 1, 80) == std::string(80, 'm') &&
           text(18, 38, 38) == "m";
  }
  std::vector<std::string> calls;
};

struct MenuCase {
  const char* keys;
  bool ends;
  std::vector<std::string> calls;
  int message;  // on the line when the keys ran out
};

TEST_F(MainMenuTest, ChoicesStartTheirAreasAndComeBack) {
  // Enter, Tab and Down all accept a digit. Up accepts 0 and ends, but after 5 it neither starts
  // an area nor leaves a message.
  const MenuCase cases[] = {
      {"0<Enter>", true, {"end"}, NO_MESSAGE},
      {"<Esc>", true, {"end"}, NO_MESSAGE},
      {"2<Esc>", true, {"end"}, NO_MESSAGE},  // Esc ends whatever the field holds
      {"7<Esc>", true, {"end"}, NO_MESSAGE},
      {"0<Up>", true, {"end"}, NO_MESSAGE},
      {"3<Enter>0<Enter>", true, {"texts", "end"}, NO_MESSAGE},
      {"1<Enter>2<Tab>4<Down><Esc>", true, {"addresses", "articles", "configuration", "end"}, NO_MESSAGE},
      {"5<Enter>", false, {}, msg::OUT_OF_RANGE},
      {"<Enter>", false, {}, msg::INPUT_REQUIRED},
      {"9<End>", false, {}, msg::OUT_OF_RANGE},
      {"x", false, {}, msg::DIGITS_ONLY},
      {"5<Up>", false, {}, NO_MESSAGE},  // a refused digit left upwards starts nothing
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.keys);
    // All cases share one fixture, so calls, unread keys, screen and message must be reset, or one
    // case would leak into the next.
    calls.clear();
    host.keys.clear();
    startScreen();
    rig.messages.messageShown = 0;
    EXPECT_EQ(run(c.keys, allAreas()), c.ends);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(messageLine(), c.message == NO_MESSAGE ? "" : messageText(c.message));
  }
}

// With no keys the menu stops at its first wait: page 3 is not drawn on entry, and the field is
// already highlighted with the cursor in it.
TEST_F(MainMenuTest, FirstPassRunsOnTheStartScreen) {
  EXPECT_FALSE(run("", allAreas()));
  EXPECT_EQ(text(1, 1, 80), std::string(80, 's'));
  EXPECT_EQ(console().cursorRow(), 18);
  EXPECT_EQ(console().cursorColumn(), 39);
  EXPECT_EQ(console().attrAt(18, 39), 0x70);
}

TEST_F(MainMenuTest, EmptyFieldLeftWithACursorKeyShowsTheMenuAgain) {
  for (const char* keys : {"<Up>", "<PgUp>", "<PgDn>", "<Home>", "<S-Tab>", "<F1>", "<F10>"}) {
    SCOPED_TRACE(keys);
    host.keys.clear();
    startScreen();
    calls.clear();
    EXPECT_FALSE(run(keys, allAreas()));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(showsPage3());
    EXPECT_EQ(console().cursorRow(), 18);
    EXPECT_EQ(console().cursorColumn(), 39);
  }
}

TEST_F(MainMenuTest, AfterAnAreaThePageIsBackWithAnEmptyField) {
  EXPECT_FALSE(run("3<Enter>", allAreas()));
  EXPECT_EQ(calls, (std::vector<std::string>{"texts"}));
  EXPECT_TRUE(showsPage3());
  EXPECT_EQ(text(18, 39, 39), " ");
}

TEST_F(MainMenuTest, AreasNotBuiltYetClearAndComeBack) {
  // The four area actions stay unset, so the menu has to cope with an empty one instead of calling
  // it.
  MainMenuActions onlyEnd;
  onlyEnd.endProgram = [this] { calls.push_back("end"); };
  EXPECT_TRUE(run("1<Enter>2<Enter>4<Enter>3<Enter>0<Enter>", onlyEnd));
  EXPECT_EQ(calls, (std::vector<std::string>{"end"}));
  EXPECT_TRUE(showsPage3());
}

TEST_F(MainMenuTest, WithTheSettingEscAndZeroAskBeforeTheEnd) {
  ASSERT_TRUE(rig.core.settings.read("beenden_fragen = ja\n").empty());
  // A second Esc counts as no. In "0<Enter>x<Enter>n" the x and the Enter are passed over and the
  // n is what answers.
  const MenuCase cases[] = {
      {"<Esc>j", true, {"end"}, NO_MESSAGE},
      {"0<Enter>J", true, {"end"}, NO_MESSAGE},
      {"<Esc>", false, {}, NO_MESSAGE},  // waiting for the answer
      {"<Esc>n", false, {}, NO_MESSAGE},
      {"<Esc><Esc>", false, {}, NO_MESSAGE},
      {"0<Enter>x<Enter>n", false, {}, NO_MESSAGE},  // other keys are no answer
      {"<Esc>n3<Enter>0<Enter>j", true, {"texts", "end"}, NO_MESSAGE},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.keys);
    calls.clear();
    host.keys.clear();
    startScreen();
    rig.messages.messageShown = 0;
    EXPECT_EQ(run(c.keys, allAreas()), c.ends);
    EXPECT_EQ(calls, c.calls);
    // The only case that stops with the question still open. The string_view makes this compare
    // the text and not the pointers.
    if (std::string_view(c.keys) == "<Esc>") {
      EXPECT_EQ(messageLine(), "Wollen Sie zPA beenden ?  (j/n)");
      EXPECT_EQ(console().cursorRow(), MESSAGE_ROW);
    } else if (!c.ends) {
      // Staying: the question is gone and the choice field is empty again.
      EXPECT_EQ(messageLine(), "");
      EXPECT_EQ(text(18, 39, 39), " ");
      EXPECT_EQ(console().cursorRow(), 18);
      EXPECT_EQ(console().cursorColumn(), 39);
    }
  }
}

}  // namespace
}  // namespace zpa::test
