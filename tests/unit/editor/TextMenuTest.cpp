/*
 * Drives the text menu by queued keystrokes and checks the screen, the text, the files and the
 * printer output that result. A test queues its keys first and then calls runTextMenu, which
 * returns true once the keys lead out of the menu and false when they run out while the program
 * still waits, so a false run freezes the screen at that point for the checks. Between runs
 * rig_.reset() drops the program and its state, while files in dir stay. The bar stands on "Text"
 * on entry and again after an item is done, so the key sequences count from there.
 */
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "editor/TextMenu.h"

namespace zpa::test {
namespace {

using namespace keys;

const Key RIGHT = Key::extended(SCAN_RIGHT);

class TextMenuTest : public EditorTest {
 protected:
  // Moves the bar n items to the right and chooses the item.
  void choose(int n) {
    // n counts from the item the bar stands on. In the text menu 1 is "Textdatei" and 6 "Drucken";
    // in the file bar, which starts on "Laden", 1 is "Speichern" and 2 "Löschen".
    press(RIGHT, n);
    press({enter()});
  }
  // The frame and "Meldung:" fill columns 1 to 10 of row 21, and a blank follows, so the message
  // itself starts at column 12.
  std::string message() { return trimmed(cells(21, 12, 77)); }
  // Saved texts and ruler files begin with the ruler and a line end. Taking it from the running
  // program keeps the expected bytes right if the default ruler changes.
  std::string rulerLine() { return rig().owners.ruler.text() + "\r\n"; }
};

TEST_F(TextMenuTest, EntryDrawsTheMenuScreenOverAnEmptyText) {
  // Whatever was on the screen and in the text before goes.
  console().print("alter Bildschirm");
  buffer().setLineText(5, "alter Text");
  // No key is queued, so the run ends at the first wait and leaves the entry screen as drawn.
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(row(1), toUtf8(rig().owners.ruler.text()));
  for (int r = 2; r <= 19; ++r) EXPECT_EQ(trimmed(row(r)), "") << r;
  // -1 means no line is used, since text lines count from 0.
  EXPECT_EQ(buffer().lastUsedLine(), -1);
  std::string rule;
  // The rule character takes several bytes in UTF-8, so it is appended as a string 78 times; with
  // the two corners that makes the 80 columns.
  for (int i = 0; i < 78; ++i) rule += "═";
  EXPECT_EQ(row(20), "╔" + rule + "╗");
  EXPECT_EQ(row(21), "║ Meldung:" + std::string(69, ' ') + "║");
  EXPECT_EQ(row(22), "╚" + rule + "╝");
  // Columns:           1234567890123456789012345678901234567890123456789012345678901234567890123456789
  EXPECT_EQ(row(23), "Textmenü : Text  Textdatei Rand/Tab Adressen Artikel Textbausteine Drucken      ");
  EXPECT_EQ(trimmed(row(24)), "");
  EXPECT_EQ(row(25), "                                                              <ESC>  Abbrechen  ");
  // "<ESC>" stands in columns 63 to 67. The reversed attribute 70h covers one blank more on either
  // side, 62 to 68, and the label after it is normal again.
  EXPECT_EQ(console().attrAt(25, 61), 0x07);
  EXPECT_EQ(console().attrAt(25, 62), 0x70);
  EXPECT_EQ(console().attrAt(25, 68), 0x70);
  EXPECT_EQ(console().attrAt(25, 69), 0x07);
  EXPECT_EQ(console().attrAt(25, 78), 0x07);
  // The bar starts on "Text".
  EXPECT_EQ(console().attrAt(23, 12), MENU_HIGHLIGHT);
  EXPECT_EQ(console().attrAt(23, 15), MENU_HIGHLIGHT);
  EXPECT_EQ(console().attrAt(23, 16), MENU_NORMAL);
  EXPECT_EQ(state().textChanged, 0);
  EXPECT_EQ(state().currentLine, 0);
  EXPECT_EQ(state().cursorColumn, 1);
}

TEST_F(TextMenuTest, EscAtOnceLeavesWithoutAQuestion) {
  press({esc()});
  EXPECT_TRUE(runTextMenu());
  EXPECT_EQ(message(), "");
  EXPECT_FALSE(rig().owners.textMenu.active());
}

TEST_F(TextMenuTest, EveryVisitOfTheEditorMakesLeavingAsk) {
  // The first Esc leaves the editor, the second asks to leave the menu. The keys end there, so the
  // question is still on the screen with its default answer n.
  press({enter(), esc(), esc()});  // "Text", nothing typed, leave
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(state().textChanged, 1);
  EXPECT_EQ(message(), "Haben Sie Ihren Text gespeichert ?  (j/n)  n");

  rig_.reset();
  press({enter(), esc(), esc(), ch('n'), enter()});
  ASSERT_FALSE(runTextMenu());  // answer n: the menu stays
  EXPECT_EQ(console().attrAt(23, 12), MENU_HIGHLIGHT);

  rig_.reset();
  press({enter(), esc(), esc(), enter()});  // Enter takes the default answer n
  // The refused question led back to the menu, so Esc has to raise it a second time before j can
  // confirm.
  press({esc(), ch('j'), enter()});
  EXPECT_TRUE(runTextMenu());
  EXPECT_TRUE(host.keys.empty());
}

TEST_F(TextMenuTest, TextEditedStaysOnTheScreenUnderTheMenu) {
  press({enter()});
  type("Sehr geehrte Damen");
  press({esc()});
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(trimmed(row(2)), "Sehr geehrte Damen");
  EXPECT_EQ(line(0), "Sehr geehrte Damen");
  EXPECT_EQ(cells(23, 1, 10), "Textmenü :");
  EXPECT_EQ(state().insertMode, 0);
}

TEST_F(TextMenuTest, CursorPositionIsKeptBetweenTheItems) {
  press({enter()});
  type("abc");
  press({Key::extended(SCAN_DOWN), esc()});
  // The bar has to end on "Text" again, so that the Enter below reopens the editor and not another
  // item.
  press({Key::extended(SCAN_RIGHT), Key::extended(SCAN_LEFT)});  // move the bar and back
  press({enter(), ch('x')});
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(state().currentLine, 1);
  EXPECT_EQ(cells(3, 1, 5), "   x ");
}

TEST_F(TextMenuTest, SavedTextLeavesWithoutAQuestion) {
  press({enter()});
  type("Hallo");
  press({esc()});
  // This run stops at the file bar to check how it looks; the one below goes on and saves.
  choose(1);  // Textdatei
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(cells(24, 1, 35), "Datei    : Laden Speichern Löschen ");
  EXPECT_EQ(console().attrAt(24, 12), MENU_HIGHLIGHT);

  rig_.reset();
  press({enter()});
  type("Hallo");
  press({esc()});
  choose(1);
  choose(1);  // Speichern
  type("BRIEF");
  // Enter accepts the name and saves. The Esc then leaves without a question although the editor
  // was visited, because saving took back the changed mark.
  press({enter(), esc()});
  EXPECT_TRUE(runTextMenu());
  // A text file is the ruler line, the lines up to the last used one and the end byte 1Ah. The
  // typed name gets the extension .TXT.
  EXPECT_EQ(dir.read("BRIEF.TXT"), rulerLine() + "Hallo\r\n\x1A");
  EXPECT_EQ(rig().owners.textFiles.textFileName, "BRIEF.TXT");
}

TEST_F(TextMenuTest, EscInTheNameGoesBackToTheBarAndThenToTheMenu) {
  choose(1);         // Textdatei
  press({enter()});  // Laden
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(cells(25, 1, 10), "Dateiname:");

  rig_.reset();
  choose(1);
  press({enter(), esc()});
  ASSERT_FALSE(runTextMenu());
  // Columns from 62 on are left out because the Esc label stands there.
  EXPECT_EQ(trimmed(cells(25, 1, 61)), "");
  EXPECT_EQ(console().attrAt(24, 12), MENU_HIGHLIGHT);  // the bar again, from "Laden"

  rig_.reset();
  choose(1);
  press({enter(), esc(), esc()});
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(console().attrAt(23, 12), MENU_HIGHLIGHT);  // the text menu, from "Text"
  EXPECT_EQ(trimmed(row(24)), "");

  rig_.reset();
  choose(1);
  press({enter(), esc(), esc(), esc()});
  EXPECT_TRUE(runTextMenu());  // nothing edited: no question
}

TEST_F(TextMenuTest, AnOperationThatDidNotCompleteAsksTheNameAgain) {
  dir.write("ALT.TXT", rulerLine() + "geladen\r\n\x1A");
  choose(1);         // Textdatei
  press({enter()});  // Laden
  type("NEU");
  press({enter()});  // missing: file not found, the name again for the same operation
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(message(), "Ich habe die Datei nicht gefunden !");
  EXPECT_EQ(cells(25, 1, 20), "Dateiname: NEU      ");

  rig_.reset();
  choose(1);
  press({enter()});
  type("NEU");
  press({enter()});
  // The field still shows NEU from the failed try; typing ALT over it gives the new name.
  type("ALT");
  press({enter()});  // loads; back to the text menu
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(line(0), "geladen");
  EXPECT_EQ(trimmed(row(2)), "geladen");
  EXPECT_EQ(message(), "Ich habe die Datei geladen.");
  EXPECT_EQ(console().attrAt(23, 12), MENU_HIGHLIGHT);
  // Loading replaces the text without marking it as changed, so leaving now would not ask.
  EXPECT_EQ(state().textChanged, 0);
}

TEST_F(TextMenuTest, DeleteNotConfirmedAsksTheNameAgainAndKeepsTheFile) {
  dir.write("ALT.TXT", "x\r\n\x1A");
  choose(1);
  choose(2);  // Löschen
  type("ALT");
  press({enter(), ch('n'), enter()});
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(cells(25, 1, 20), "Dateiname: ALT      ");
  EXPECT_EQ(dir.read("ALT.TXT"), "x\r\n\x1A");

  rig_.reset();
  choose(1);
  choose(2);
  type("ALT");
  // In order: accept the name, refuse with n, accept the name still in the field, confirm with j.
  press({enter(), ch('n'), enter(), enter(), ch('j'), enter()});  // the same name, now confirmed
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(message(), "Ich habe die Datei gelöscht.");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "ALT.TXT"));
  EXPECT_EQ(console().attrAt(23, 12), MENU_HIGHLIGHT);
}

TEST_F(TextMenuTest, RulerFilesGoThroughTheSameSubMenu) {
  choose(2);  // Rand/Tab
  choose(1);  // Speichern
  type("LINEAL");
  press({enter()});
  ASSERT_FALSE(runTextMenu());
  // A ruler file has the ruler line and the end byte but no text, and gets the extension .TAB.
  EXPECT_EQ(dir.read("LINEAL.TAB"), rulerLine() + "\x1A");
  EXPECT_EQ(rig().owners.ruler.tabFileName, "LINEAL.TAB");
}

TEST_F(TextMenuTest, ItemsOfAreasNotBuiltComeBack) {
  rig().owners.textMenu.hooks = TextMenuHooks{};  // the text menu without the other areas
  // The counts 3, 4 and 5 hold only if the bar is back on "Text" after each item that does
  // nothing.
  choose(3);                                      // "Adressen"
  choose(4);                                      // "Artikel"
  choose(5);                                      // "Textbausteine"
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(console().attrAt(23, 12), MENU_HIGHLIGHT);
  EXPECT_EQ(row(23), "Textmenü : Text  Textdatei Rand/Tab Adressen Artikel Textbausteine Drucken      ");
}

TEST_F(TextMenuTest, RecordAreasRunOverASavedScreen) {
  // The hook wipes the whole screen, so the ruler and text found below can only come from the
  // screen saved before it ran.
  rig().owners.textMenu.hooks.addresses = [this] {
    console().clearScreen();
    console().print("Adressen");
  };
  press({enter()});
  type("Brief");
  press({esc()});
  choose(3);
  ASSERT_FALSE(runTextMenu());
  EXPECT_EQ(trimmed(row(2)), "Brief");
  EXPECT_EQ(trimmed(row(1)), trimmed(toUtf8(rig().owners.ruler.text())));
}

TEST_F(TextMenuTest, PrintingGetsTheWholeText) {
  press({enter()});
  type("Hallo");
  press({Key::extended(SCAN_DOWN), Key::extended(SCAN_DOWN)});
  type("Welt");
  press({esc()});
  choose(6);  // Drucken
  ASSERT_FALSE(runTextMenu());
  // "Hallo" leaves the cursor in column 6, and two steps down keep it there, so "Welt" is printed
  // after five blanks. The skipped line comes out as an empty one.
  EXPECT_EQ(host.printed, "Hallo\r\n\r\n     Welt\r\n\f");
}

TEST_F(TextMenuTest, ControlStringsOnlyWithDruckenHighlighted) {
  // The third control string, 27,69, is the one Ctrl-F5 sends: the bytes 1Bh and "E". The comma at
  // its end adds no byte.
  dir.write("DRUCKER.ZPA", "889,152\r\n1,\r\n2,\r\n27,69,\r\n4,\r\n5,\r\n6,\r\n7,\r\n8,\r\n\x1A");
  rig().owners.printer.loadPrinterSetup();
  const Key ctrlF5 = Key::extended(SCAN_CTRL_F5);
  press({ctrlF5});  // on "Text": nothing
  press(RIGHT, 6);
  press({ctrlF5});
  ASSERT_FALSE(runTextMenu());
  // One copy in the output proves that the first Ctrl-F5, on "Text", sent nothing. The literal is
  // split because "E" is a hex digit and would otherwise be read as part of the escape.
  EXPECT_EQ(host.printed,
            "\x1B"
            "E");
  EXPECT_EQ(message(), "Druckereinstellung ist erfolgt.");
  EXPECT_EQ(console().attrAt(23, 68), MENU_HIGHLIGHT);
  EXPECT_FALSE(console().cursorVisible());
}

}  // namespace
}  // namespace zpa::test
