/*
 * Queues key names, lets the menu bar read them, and checks the chosen number, the highlighted
 * cells, the message line and the printer codes sent. SetUp writes the text menu on row 23 first,
 * because the bar changes attributes and relies on its owner for the words. A selection ends with
 * Enter or Esc; tests that leave both out look at the highlight while the selection is still open,
 * and so expect returns() to be false.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DialogFixture.h"
#include "base/Messages.h"
#include "dialog/MaskDefinitions.h"
#include "dialog/MenuBar.h"

namespace zpa::test {
namespace {

struct Item {
  int column, width;
};
// The text menu on row 23, as its owner writes it.
constexpr Item TEXT_MENU_ITEMS[] = {{12, 4}, {18, 9}, {28, 8}, {37, 8}, {46, 7}, {54, 13}, {68, 7}};

class MenuBarTest : public DialogTest {
 protected:
  void SetUp() override {
    put(23, 12, "Text  Textdatei Rand/Tab Adressen Artikel Textbausteine Drucken");
    rig.menuBar.setPrinterCodeSender([this](int n) { sent.push_back(n); });
  }
  // The item whose cells are all highlighted; -1 when none or more than one is.
  int highlighted() {
    int found = -1;
    for (int i = 0; i < 7; ++i) {
      const Item& item = TEXT_MENU_ITEMS[i];
      bool all = true;
      for (int c = item.column; c < item.column + item.width; ++c)
        all = all && console().attrAt(23, c) == 112;
      // The value -2 marks a second hit and stays, so a third highlighted item cannot turn the
      // result back into a valid number.
      if (all) found = found == -1 ? i + 1 : -2;
    }
    return found < 0 ? -1 : found;
  }
  // The keys must be queued before the call, since selectMenuItem reads them until Enter or Esc.
  // It returns the item counted from 1, or 0 for Esc.
  int choose(std::string_view keys) {
    press(keys);
    return rig.menuBar.selectMenuItem(masks::TEXT_MENU);
  }
  std::vector<int> sent;
};

struct MenuCase {
  const char* keys;
  int chosen;
};

TEST_F(MenuBarTest, KeysMoveTheHighlightAndEnterChooses) {
  const MenuCase cases[] = {
      {"<Enter>", 1},
      {"<Right><Enter>", 2},
      {"<Left><Enter>", 7},  // from item 1 to the last
      {"<Left><Right><Enter>", 1},
      {"<Right><Right><Right><Right><Right><Right><Right><Enter>", 1},  // from the last to item 1
      {"<Space><Tab><Enter>", 3},
      {"<BS><Enter>", 7},
      {"<S-Tab><S-Tab><Enter>", 6},
      {"<Center><Enter>", 1},
      {"xT<Up><Down><Home><F1><key:1><Enter>", 1},  // letters choose nothing, other keys are ignored
      {"<Esc>", 0},
      {"<Right><Right><Esc>", 0},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(choose(c.keys), c.chosen);
    // A key left over would mean that the selection ended too early.
    EXPECT_TRUE(host.keys.empty());
  }
}

TEST_F(MenuBarTest, HighlightChangesAttributesOnly) {
  const std::string before = text(23, 1, 80);
  EXPECT_FALSE(returns([&] { choose("<Left>"); }));
  EXPECT_EQ(highlighted(), 7);
  EXPECT_EQ(console().attrAt(23, 67), 0x07);  // the blank before "Drucken" is not part of it
  EXPECT_EQ(console().attrAt(23, 75), 0x07);
  EXPECT_EQ(text(23, 1, 80), before);
  EXPECT_FALSE(console().cursorVisible());
}

TEST_F(MenuBarTest, ChosenItemStaysHighlighted) {
  EXPECT_EQ(choose("<Right><Right><Enter>"), 3);
  EXPECT_EQ(highlighted(), 3);
  // The owner redraws the bar before the next choice.
  for (int c = 1; c <= 80; ++c) console().setAttrAt(23, c, 0x07);
  // The second choice starts on item 1 again and does not touch item 3, so without the redraw
  // highlighted() would find two items and give -1.
  EXPECT_EQ(choose("<Right><Esc>"), 0);
  EXPECT_EQ(highlighted(), 2);
}

// Moving off item 1 gives its cells 0x07, not the 0x1E they had before.
TEST_F(MenuBarTest, UnhighlightingAlwaysWritesNormal) {
  for (int c = 12; c < 16; ++c) console().setAttrAt(23, c, 0x1E);
  EXPECT_FALSE(returns([&] { choose("<Right>"); }));
  for (int c = 12; c < 16; ++c) EXPECT_EQ(console().attrAt(23, c), 0x07);
}

TEST_F(MenuBarTest, EscapeLeavesAMessageOnTheLine) {
  rig.messages.showMessage(msg::FILE_LOADED);
  EXPECT_EQ(choose("<Esc>"), 0);
  EXPECT_EQ(messageLine(), messageText(msg::FILE_LOADED));
  EXPECT_EQ(rig.messages.messageShown, 1);
}

TEST_F(MenuBarTest, AnyOtherKeyClearsTheMessageAndIsStillHandled) {
  rig.messages.showMessage(msg::FILE_LOADED);
  EXPECT_EQ(choose("<Right><Enter>"), 2);
  EXPECT_EQ(messageLine(), "");
  EXPECT_EQ(rig.messages.messageRestoreCursor, 1);
  EXPECT_FALSE(console().cursorVisible());
}

TEST_F(MenuBarTest, CtrlFunctionKeysSendPrinterCodesOnlyOnDrucken) {
  // The first Ctrl+F5 falls on item 1 and sends nothing. Left wraps to item 7, where F5, F3 and
  // F10 send 3, 1 and 8, the key number less 2, while F1 and F2 send nothing.
  EXPECT_EQ(choose("<C-F5><Left><C-F5><C-F3><C-F10><C-F1><C-F2><Enter>"), 7);
  EXPECT_EQ(sent, (std::vector<int>{3, 1, 8}));
  EXPECT_EQ(highlighted(), 7);
}

TEST_F(MenuBarTest, ClearBottomRowsLeavesColumnEighty) {
  for (int r = 22; r <= 25; ++r) put(r, 1, std::string(80, 'x'));
  console().color(7, 0);
  rig.menuBar.clearBottomRows();
  EXPECT_EQ(text(22, 1, 80), std::string(80, 'x'));
  for (int r = 23; r <= 25; ++r) {
    EXPECT_EQ(text(r, 1, 79), std::string(79, ' '));
    EXPECT_EQ(text(r, 80, 80), "x");
  }
}

TEST_F(MenuBarTest, ShortMenuWrapsOverItsOwnItems) {
  put(24, 12, "Laden Speichern L\u00f6schen ");
  press("<Left><Enter>");
  EXPECT_EQ(rig.menuBar.selectMenuItem(masks::TEXT_FILE_MENU), 3);
  // The word fills columns 28 to 34; the highlight also takes the blank in column 35.
  for (int c = 28; c < 36; ++c) EXPECT_EQ(console().attrAt(24, c), 112);
}

}  // namespace
}  // namespace zpa::test
