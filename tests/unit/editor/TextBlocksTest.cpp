/*
 * Drives text blocks from loading a .TBS file through the paged list and F10 in the editor to the
 * bar under the text menu. A test first puts files on the rig's disk and queues its keys, then
 * runs the program code until it returns or wants a key that is not there, and at last reads the
 * screen, the state and the disk. A run that ended for want of a key leaves its screen standing,
 * so a false result is often the expected one. The derived fixtures share the program of
 * TextBlocksTest and add what their area needs: a guarded list call, a text opened over six
 * special blocks, or the key path to a menu item.
 */
#include <gtest/gtest.h>

#include "TextBlocksFixture.h"

namespace zpa::test {
namespace {

using namespace keys;

const Key F10 = fkey(10);
const Key RIGHT = Key::extended(SCAN_RIGHT);

// Written with tbsFile these give a header of 3 + 2 = 5, since the count includes the header
// record and the blank one after it. The names have three or four characters, so the blank filling
// to five must come off again on loading.
const BlockList THREE = {
    {"MfG", "Mit freundlichen Grüßen"}, {"sgDH", "Sehr geehrte Damen und Herren,"}, {"Anl", "Anlagen"}};

// ---------------------------------------------------------------- loading

TEST_F(TextBlocksTest, LoadTakesEveryBlockWithoutTrailingBlanksAndOnlyReads) {
  std::string bytes = tbsFile(THREE);
  bytes[77] = 'X';  // the spare byte of the header record: a rewritten header would blank it
  load("BAUSTEIN.TBS", bytes);
  EXPECT_EQ(names(), (std::vector<std::string>{"MfG", "sgDH", "Anl"}));
  EXPECT_EQ(toUtf8(blocks().blockText(1)), "Mit freundlichen Grüßen");
  EXPECT_EQ(toUtf8(blocks().blockText(3)), "Anlagen");
  EXPECT_EQ(message(), "Ich habe die Datei geladen.");
  // Comparing the whole file, the X included, shows that loading wrote nothing back, not even a
  // header with the same count.
  EXPECT_EQ(dir.read("BAUSTEIN.TBS"), bytes);
}

TEST_F(TextBlocksTest, StartUpLoadsTheConfiguredStandardFile) {
  dir.write("STANDARD.TBS", tbsFile(THREE));
  rig().configuration.standardTextBlockFile = "STANDARD.TBS";
  // The name comes from the configuration, so it has to be set before this call; the test never
  // sets tbsFileName itself.
  blocks().loadStandardTextBlocks();
  EXPECT_EQ(blocks().tbsFileName(), "STANDARD.TBS");
  EXPECT_EQ(blocks().blockCount(), 3);
}

TEST_F(TextBlocksTest, AFileWithoutBlocksLeavesTheBlocksInMemory) {
  load("BAUSTEIN.TBS", tbsFile(THREE));
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The header is the number of the last record, so 2 means no blocks: tbsFile({}) makes 2 x 78 =
  // 156 bytes. The second case has three records on the disk that a header of 2 hides. The last
  // counts 9 - 2 = 7 blocks in a file that ends after record 2. All of them must end like an empty
  // file and not like an error.
  const std::vector<Case> cases = {
      {"new file, header 2", tbsFile({})},
      {"header 2 over old records", tbsFile(THREE, 2)},
      {"no header at all", ""},
      {"header below 2", tbsFile(THREE, 1)},
      {"header without digits", std::string(156, ' ')},
      {"header beyond the records held", tbsFile({}, 9)},
  };
  // The three blocks are loaded once, before the loop, so a case that dropped them would also show
  // in the cases after it. The file name does move on to LEER.TBS while the blocks of the former
  // file stay in memory.
  for (const Case& c : cases) {
    load("LEER.TBS", c.bytes);
    EXPECT_EQ(message(), "Diese Datei ist noch (oder wieder) jungfräulich.") << c.what;
    EXPECT_EQ(names(), (std::vector<std::string>{"MfG", "sgDH", "Anl"})) << c.what;
    EXPECT_EQ(blocks().tbsFileName(), "LEER.TBS") << c.what;
    EXPECT_EQ(dir.read("LEER.TBS"), c.bytes) << c.what;
  }
}

TEST_F(TextBlocksTest, AMissingFileIsMadeEmptyAndCountsAsWithoutBlocks) {
  load("BAUSTEIN.TBS", tbsFile(THREE));
  // The name is set by hand because load() would write the file first, and then it would not be
  // missing.
  blocks().tbsFileName() = "FEHLT.TBS";
  blocks().loadBlocks();
  EXPECT_EQ(message(), "Diese Datei ist noch (oder wieder) jungfräulich.");
  EXPECT_EQ(blocks().blockCount(), 3);
  EXPECT_EQ(dir.read("FEHLT.TBS"), "");
}

TEST_F(TextBlocksTest, AtMostTwoHundredBlocksAreLoaded) {
  struct Case {
    int blocks;
    const char* message;
    int loaded;
  };
  // The headers are two higher than the block counts, here 201, 202, 203 and 250. Exactly 200
  // blocks still fit and give the normal message; the warning starts with block 201.
  const Case cases[] = {
      {199, "Ich habe die Datei geladen.", 199},
      {200, "Ich habe die Datei geladen.", 200},
      {201, "Die TBS-Datei ist zu groß. Ich konnte nur 200 Bausteine laden.", 200},
      {248, "Die TBS-Datei ist zu groß. Ich konnte nur 200 Bausteine laden.", 200},  // header 250
  };
  for (const Case& c : cases) {
    load("VIELE.TBS", tbsFile(numberedBlocks(c.blocks)));
    EXPECT_EQ(message(), c.message) << c.blocks;
    // An assertion that stops the test, because the next line uses the expected count as an index
    // into the loaded blocks. The name found there, B200 for a file of 248, shows that the first
    // 200 are kept and not the last.
    ASSERT_EQ(blocks().blockCount(), c.loaded) << c.blocks;
    EXPECT_EQ(blocks().blockName(c.loaded), "B" + std::to_string(c.loaded)) << c.blocks;
  }
}

TEST_F(TextBlocksTest, AHeaderCountingMoreThanTheFileHoldsLoadsTheRecordsThere) {
  // A damaged header: 9 records counted, 5 on the disk. Past the end would
  // read as zero bytes, never as blocks.
  load("KAPUTT.TBS", tbsFile(THREE, 9));
  // The header promises 9 - 2 = 7 blocks, the file has room for 5 - 2 = 3. The smaller number
  // counts, and the message is the normal one.
  EXPECT_EQ(names(), (std::vector<std::string>{"MfG", "sgDH", "Anl"}));
  EXPECT_EQ(message(), "Ich habe die Datei geladen.");
}

TEST_F(TextBlocksTest, AFileThatCannotBeOpenedGivesItsMessageAndKeepsTheBlocks) {
  load("BAUSTEIN.TBS", tbsFile(THREE));
  // A missing file on a write-protected disk cannot be made.
  rig().faults.setWriteProtected(true);
  // Set by hand again: load() would create FEHLT.TBS, and the attempt to make it on the protected
  // disk would never happen.
  blocks().tbsFileName() = "FEHLT.TBS";
  blocks().loadBlocks();
  EXPECT_EQ(message(), "Die Diskette ist schreibgeschützt !");
  EXPECT_EQ(blocks().blockCount(), 3);
  // A file that is there loads all the same: loading only reads.
  dir.write("ANDERE.TBS", tbsFile({{"Gruß", "Mit den besten Grüßen"}}));
  // The protection is still on here. It stops the making of a file, as above, but not the reading
  // of one.
  blocks().tbsFileName() = "ANDERE.TBS";
  blocks().loadBlocks();
  EXPECT_EQ(message(), "Ich habe die Datei geladen.");
  EXPECT_EQ(names(), (std::vector<std::string>{"Gruß"}));
}

// ---------------------------------------------------------------- the list

class BlockListTest : public TextBlocksTest {
 protected:
  // Runs the list on the queued keys; false when it still wanted a key.
  bool list() {
    // RunEnded comes out of showBlockList when the key queue is empty. Catching it here lets the
    // test go on and read the page that was on the screen at that moment.
    try {
      blocks().showBlockList();
      return true;
    } catch (const RunEnded&) {
      return false;
    }
  }
  // The names shown in rows 5-19, up to the first empty row.
  std::vector<std::string> shownNames() {
    std::vector<std::string> shown;
    // A page fills the 14 rows from 5 to 18. Row 19 is read as well, so a fifteenth entry would
    // show up in the result. Columns 1 to 7 are the name of at most five characters and the gap
    // before the text.
    for (int r = 5; r <= 19; ++r) {
      const std::string name = trimmed(cells(r, 1, 7));
      if (name.empty()) break;
      shown.push_back(name);
    }
    return shown;
  }
};

TEST_F(BlockListTest, PagesOfFourteenWithTheirMessages) {
  // 30 blocks make pages of 14, 14 and 2, that is B1-B14, B15-B28 and B29-B30: a first, a middle
  // and a short last page.
  load("BAUSTEIN.TBS", tbsFile(numberedBlocks(30)));
  EXPECT_FALSE(list());
  std::string rule;
  // Added one by one because the character takes several bytes in UTF-8 and cannot be repeated
  // with a char count. The title with its blanks has 46 columns, and 17 + 46 + 17 fill the 80 of
  // the row.
  for (int i = 0; i < 17; ++i) rule += "═";
  EXPECT_EQ(row(1), rule + "  Liste der zur Zeit geladenen Textbausteine  " + rule);
  for (int c = 1; c <= 80; ++c) ASSERT_EQ(console().attrAt(1, c), 0x70) << c;
  EXPECT_EQ(trimmed(row(2)), "");
  EXPECT_EQ(trimmed(row(3)), "Name   Textbaustein");
  std::string line;
  for (int i = 0; i < 80; ++i) line += "─";
  EXPECT_EQ(row(4), line);
  EXPECT_EQ(console().attrAt(3, 1), 0x07);
  EXPECT_EQ(trimmed(row(5)), "B1     Baustein 1");
  EXPECT_EQ(trimmed(row(18)), "B14    Baustein 14");
  EXPECT_EQ(trimmed(row(19)), "");
  EXPECT_EQ(message(), "Fortsetzung folgt mit beliebiger Taste. Abbruch mit <ESC>.");
  EXPECT_FALSE(console().cursorVisible());

  // Each run starts again at the first page.
  press({ch('x')});
  EXPECT_FALSE(list());
  EXPECT_EQ(shownNames().front(), "B15");
  EXPECT_EQ(shownNames().back(), "B28");
  EXPECT_EQ(message(), "Fortsetzung folgt mit beliebiger Taste. Abbruch mit <ESC>.");

  press({ch('x'), ch('x')});
  EXPECT_FALSE(list());
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"B29", "B30"}));
  EXPECT_EQ(trimmed(row(7)), "");  // the rows of the page before are cleared
  EXPECT_EQ(message(), "Die Liste ist abgeschlossen.  ... weiter mit beliebiger Taste ...");

  // Set back so that the 1 checked below must come from this run. The two x lead to page 3 and F1
  // closes it.
  rig().files.operationCompleted = 0;
  press({ch('x'), ch('x'), fkey(1)});  // any key ends it on the last page, an extended one too
  EXPECT_TRUE(list());
  EXPECT_EQ(rig().files.operationCompleted, 1);
}

TEST_F(BlockListTest, LowerZGoesBackAPageAndBeepsOnTheFirst) {
  load("BAUSTEIN.TBS", tbsFile(numberedBlocks(30)));
  struct Case {
    int beepOnMessage;
    std::vector<std::string> sounds;
  };
  // With beeps: the message of page 1, the z, the message of page 1 again.
  const Case cases[] = {{0, {}}, {1, {"beep", "beep", "beep"}}};
  for (const Case& c : cases) {
    rig().configuration.beepOnMessage = static_cast<std::int16_t>(c.beepOnMessage);
    // Called for its effect: it takes away the sounds made so far, so the next call returns those
    // of this run alone.
    sounds();
    press({ch('z')});
    EXPECT_FALSE(list());
    EXPECT_EQ(sounds(), c.sounds) << c.beepOnMessage;
    EXPECT_EQ(shownNames().front(), "B1");
  }
  // Page 3 back to page 2; "Z" is any other key.
  rig().configuration.beepOnMessage = 0;
  // The two x lead from B1 over B15 to B29, and z goes back to B15.
  press({ch('x'), ch('x'), ch('z')});
  EXPECT_FALSE(list());
  EXPECT_EQ(shownNames().front(), "B15");
  // The same way to page 2, then Z pages forward to page 3. A list that ignored case would stand
  // on page 1 here.
  press({ch('x'), ch('x'), ch('z'), ch('Z')});
  EXPECT_FALSE(list());
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"B29", "B30"}));
  EXPECT_TRUE(sounds().empty());
}

TEST_F(BlockListTest, EscEndsAtOnceAndRestoresTheScreen) {
  load("BAUSTEIN.TBS", tbsFile(numberedBlocks(30)));
  // Something to lose in row 1, where the list puts its title; without it a screen that was not
  // restored could pass for a blank one.
  console().print("vorher");
  const std::string before = row(1);
  press({esc()});
  EXPECT_TRUE(list());
  EXPECT_EQ(row(1), before);
  // The Esc was taken and no further key was wanted, although two more pages were waiting.
  EXPECT_TRUE(host.keys.empty());
}

TEST_F(BlockListTest, OnePageEndsWithTheFirstKey) {
  load("BAUSTEIN.TBS", tbsFile(THREE));
  EXPECT_FALSE(list());
  // Three blocks fit on one page, which is therefore the last page at once and shows the closing
  // message instead of the one about more to follow.
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"MfG", "sgDH", "Anl"}));
  EXPECT_EQ(trimmed(row(6)), "sgDH   Sehr geehrte Damen und Herren,");
  EXPECT_EQ(message(), "Die Liste ist abgeschlossen.  ... weiter mit beliebiger Taste ...");
  press({ch(' ')});
  EXPECT_TRUE(list());
}

TEST_F(BlockListTest, NoBlocksLoadedIsReportedAndIsNotCompleted) {
  console().print("vorher");
  const std::string before = row(1);
  rig().files.operationCompleted = 0;
  // No block file was loaded in this test. The call returns without asking for a key, leaves row 1
  // as it was and does not set operationCompleted, which a list that was shown and closed does.
  EXPECT_TRUE(list());
  EXPECT_EQ(message(), "Sie haben keine Textbaustein-Datei geladen.");
  EXPECT_EQ(row(1), before);
  EXPECT_EQ(rig().files.operationCompleted, 0);
}

// ---------------------------------------------------------------- F10 in the editor

class InsertBlockTest : public TextBlocksTest {
 protected:
  void SetUp() override {
    // The blocks sit on the limits: abcde uses all five characters of a name and its text is
    // shorter than the name, lang fills the whole text field of 72, k62 and k63 differ by one
    // column at a right margin of 65, and the second MfG repeats a name.
    load("BAUSTEIN.TBS", tbsFile({{"MfG", "Mit freundlichen Grüßen"},
                                  {"abcde", "X"},
                                  {"lang", std::string(72, 'L')},
                                  {"k62", std::string(52, 'k')},  // from column 11 to 62
                                  {"k63", std::string(53, 'k')},
                                  {"MfG", "zweiter Block gleichen Namens"}}));
    openEmptyText();
    host.events.clear();
  }
  // Types text at (row 2, column) and presses F10; the editor keeps running.
  void typeAndInsert(int column, std::string_view text) {
    // Just the column is set here. A test that wants another row has to set cursorRow and
    // currentLine together beforehand, as they name the same place on the screen and in the text.
    state().cursorColumn = column;
    type(text);
    press({F10});
    edit();
  }
};

TEST_F(InsertBlockTest, TheNameIsReplacedByItsText) {
  typeAndInsert(10, "MfG");
  EXPECT_EQ(cells(2, 10, 32), "Mit freundlichen Grüßen");
  EXPECT_EQ(trimmed(row(2)), "         Mit freundlichen Grüßen");
  // The text has 23 characters and covers columns 10 to 32, starting where the name began. The
  // cursor goes to 34, which leaves column 33 as a blank before the next word.
  EXPECT_EQ(state().cursorColumn, 34);
  EXPECT_EQ(state().cursorRow, 2);
  EXPECT_EQ(console().attrAt(2, 10), 0x07);
  EXPECT_EQ(message(), "");
}

TEST_F(InsertBlockTest, NamesAreFoundOnlyAsTyped) {
  struct Case {
    int column;
    const char* typed;
    const char* message;  // "" when inserted
    const char* row;
  };
  // The name is what stands before the cursor, back to a blank or the start of the line and at
  // most five characters. So xyzMfG is looked up as yzMfG and fails, while in "xx abcde" the blank
  // ends the search. The text is written over the name without erasing it: X covers the a of abcde
  // and bcde stays.
  const Case cases[] = {
      {1, "MfG", "", "Mit freundlichen Grüßen"},  // at the start of the line: no blank needed
      {1, "xyzMfG", "Diesen Textbaustein-Namen kenne ich nicht.", "xyzMfG"},  // yzMfG looked up
      {5, "mfg", "Diesen Textbaustein-Namen kenne ich nicht.", "    mfg"},
      {5, "MfG ", "Diesen Textbaustein-Namen kenne ich nicht.", "    MfG"},  // nothing before the cursor
      {5, "", "Diesen Textbaustein-Namen kenne ich nicht.", ""},
      {1, "", "Diesen Textbaustein-Namen kenne ich nicht.", ""},  // column 1
      {5, "abcde", "", "    Xbcde"},                              // a text shorter than its name
      {20, "xx abcde", "", "                   xx Xbcde"},
  };
  for (const Case& c : cases) {
    editor().clearText();
    typeAndInsert(c.column, c.typed);
    EXPECT_EQ(message(), c.message) << c.typed;
    EXPECT_EQ(trimmed(row(2)), c.row) << c.typed;
  }
}

TEST_F(InsertBlockTest, TheTextMustEndByColumn80) {
  // Column 9 is the last that works: 9 + 72 - 1 = 80. From column 10 the text would end in 81, so
  // it is refused as a whole and not cut.
  typeAndInsert(9, "lang");  // 72 characters from column 9 end in column 80
  EXPECT_EQ(cells(2, 9, 80), std::string(72, 'L'));
  EXPECT_EQ(message(), "");
  // The cursor would stand past the line: left margin of the next line.
  EXPECT_EQ(state().cursorRow, 3);
  EXPECT_EQ(state().cursorColumn, state().leftMargin);

  // Besides emptying the text this brings the cursor back from row 3 to row 2, where the next call
  // types.
  editor().clearText();
  typeAndInsert(10, "lang");
  EXPECT_EQ(message(), "Der Textbaustein paßt nicht mehr in diese Zeile.");
  EXPECT_EQ(trimmed(row(2)), "         lang");
  // Four letters typed from column 10 leave the cursor in 14. A refused block changes neither the
  // typed name nor the cursor.
  EXPECT_EQ(state().cursorColumn, 14);
}

TEST_F(InsertBlockTest, TheCursorGoesToTheNextLineAtTheRightMargin) {
  state().rightMargin = 65;
  state().leftMargin = 6;
  // k62 has 52 characters and ends in column 62, so the cursor lands on 64, just below the right
  // margin of 65.
  typeAndInsert(11, "k62");
  EXPECT_EQ(state().cursorColumn, 64);
  EXPECT_EQ(state().cursorRow, 2);

  state().cursorRow = 4;
  state().currentLine = 2;
  typeAndInsert(11, "k63");
  EXPECT_EQ(cells(4, 11, 63), std::string(53, 'k'));
  // k63 ends one column later and the cursor would reach 65, the right margin itself. That is
  // already too far, so it goes to the left margin of the next line.
  EXPECT_EQ(state().cursorColumn, 6);
  EXPECT_EQ(state().cursorRow, 5);
  EXPECT_EQ(state().currentLine, 3);
}

TEST_F(InsertBlockTest, OnTheLastRowTheWindowScrollsAndKeepsTheText) {
  press(Key::extended(SCAN_END), 1);  // bottom row of the window, line 17
  edit();
  typeAndInsert(9, "lang");
  EXPECT_EQ(state().topLine, 1);
  EXPECT_EQ(state().currentLine, 18);
  EXPECT_EQ(state().cursorRow, 19);
  EXPECT_EQ(cells(18, 9, 80), std::string(72, 'L'));  // line 17 now in row 18
  // Esc leaves the editor; after that the line is read from the text and not from the screen, to
  // see that scrolling did not lose it.
  press({esc()});
  edit();
  EXPECT_EQ(line(17), std::string(8, ' ') + std::string(72, 'L'));
}

TEST_F(InsertBlockTest, TheFirstOfTwoEqualNamesWins) {
  // MfG is both the first and the sixth block here. The search starts at block 1 and stops at the
  // first match.
  typeAndInsert(1, "MfG");
  EXPECT_EQ(trimmed(row(2)), "Mit freundlichen Grüßen");
}

TEST_F(InsertBlockTest, HashListsTheBlocksAndDisappears) {
  state().cursorColumn = 20;
  type("#");
  // No key follows F10, so the run stops inside the list and its first page can be read.
  press({F10});
  edit();
  EXPECT_NE(row(1).find("Liste der zur Zeit geladenen Textbausteine"), std::string::npos);
  EXPECT_EQ(trimmed(cells(5, 1, 7)), "MfG");

  // A new empty text, because the first run broke off with the list still open.
  openEmptyText();
  state().cursorColumn = 20;
  type("#");
  press({F10, esc()});
  edit();
  EXPECT_EQ(trimmed(row(2)), "");
  EXPECT_EQ(console().attrAt(2, 20), 0x07);
  // The # stood in column 20 and the cursor behind it in 21. Both the character and the step are
  // undone, and the screen under the list comes back from the ruler down to the menu row.
  EXPECT_EQ(state().cursorColumn, 20);
  EXPECT_EQ(row(1), toUtf8(rig().owners.ruler.text()));
  EXPECT_EQ(cells(23, 2, 5), "Text");
}

TEST_F(InsertBlockTest, NoBlocksLoadedIsReported) {
  // SetUp has already loaded a file and opened a text, but in the program that is dropped here.
  // The text therefore has to be opened again in the new one.
  startWithoutBlocks();
  openEmptyText();
  typeAndInsert(5, "MfG");
  EXPECT_EQ(message(), "Sie haben keine Textbaustein-Datei geladen.");
  EXPECT_EQ(trimmed(row(2)), "    MfG");
}

// ---------------------------------------------------------------- the text-block menu

class TextBlockMenuTest : public TextBlocksTest {
 protected:
  void SetUp() override {
    load("BAUSTEIN.TBS", tbsFile(THREE));
    dir.write("ANDERE.TBS", tbsFile({{"Gruß", "Mit den besten Grüßen"}}));
  }
  // Text menu item 6, then the bar's item (1-3).
  void openItem(int item) {
    // This queues keys without running anything; runTextMenu takes them later. Five steps lead
    // from the first menu item to the sixth, and item - 1 steps along the bar, so item 1 needs
    // none.
    press(RIGHT, 5);
    press({enter()});
    press(RIGHT, item - 1);
    press({enter()});
  }
};

TEST_F(TextBlockMenuTest, TheBarOnRow24) {
  press(RIGHT, 5);
  press({enter()});
  EXPECT_FALSE(runTextMenu());
  // Columns:           1234567890123456789012345678901234567890123456789
  EXPECT_EQ(trimmed(row(24)), "T B S    : Datei laden   Liste   TBS-Verwaltung");
  // "Datei laden" covers columns 12 to 22, so column 23 is the first that must not be marked.
  EXPECT_EQ(console().attrAt(24, 12), MENU_HIGHLIGHT);
  EXPECT_EQ(console().attrAt(24, 22), MENU_HIGHLIGHT);
  EXPECT_EQ(console().attrAt(24, 23), MENU_NORMAL);
  EXPECT_EQ(console().attrAt(23, 54), MENU_HIGHLIGHT);  // "Textbausteine" stays marked
  // Esc goes back to the text menu.
  press(RIGHT, 5);
  // runTextMenu starts at the first item again, which is why the whole way to item 6 is queued a
  // second time.
  press({enter(), esc()});
  EXPECT_FALSE(runTextMenu());
  EXPECT_EQ(trimmed(row(24)), "");
  EXPECT_EQ(console().attrAt(23, 12), MENU_HIGHLIGHT);
}

TEST_F(TextBlockMenuTest, LoadAnotherFileAsksUntilTheFileExists) {
  openItem(1);
  EXPECT_FALSE(runTextMenu());
  // The dialog offers the current file name without its extension.
  EXPECT_EQ(cells(25, 1, 19), "Dateiname: BAUSTEIN");

  // A missing name: file not found, the dialog again with that name.
  openItem(1);
  // Empties the field of the offered name, so that FEHLT does not get mixed with what stood there.
  press({ext(SCAN_CTRL_END)});
  type("FEHLT");
  press({enter()});
  EXPECT_FALSE(runTextMenu());
  EXPECT_EQ(message(), "Ich habe die Datei nicht gefunden !");
  EXPECT_EQ(cells(25, 1, 19), "Dateiname: FEHLT   ");
  // The current name changes once the file has been found, not when it is typed.
  EXPECT_EQ(blocks().tbsFileName(), "BAUSTEIN.TBS");

  openItem(1);
  press({ext(SCAN_CTRL_END)});
  type("FEHLT");
  // After the message the dialog holds FEHLT again, so the field is emptied a second time before
  // ANDERE is typed.
  press({enter(), ext(SCAN_CTRL_END)});
  type("ANDERE");
  press({enter()});
  EXPECT_FALSE(runTextMenu());
  EXPECT_EQ(blocks().tbsFileName(), "ANDERE.TBS");
  EXPECT_EQ(names(), (std::vector<std::string>{"Gruß"}));
  EXPECT_EQ(message(), "Ich habe die Datei geladen.");
  // Completed: back in the text menu.
  EXPECT_EQ(trimmed(row(24)), "");
  EXPECT_EQ(console().attrAt(23, 12), MENU_HIGHLIGHT);
  // Loading by itself would make a missing file. The menu looks for it first and asks again, so a
  // mistyped name leaves nothing on the disk.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "FEHLT.TBS"));
}

TEST_F(TextBlockMenuTest, EscInTheNameGoesBackToTheBarAndKeepsTheFile) {
  openItem(1);
  press({ext(SCAN_CTRL_END)});
  type("FEHLT");
  // Enter brings the message and the dialog again; the Esc answers this second dialog.
  press({enter(), esc()});
  EXPECT_FALSE(runTextMenu());
  EXPECT_EQ(cells(25, 1, 61), std::string(61, ' '));
  EXPECT_EQ(cells(25, 62, 68), " <ESC> ");
  EXPECT_EQ(trimmed(row(24)), "T B S    : Datei laden   Liste   TBS-Verwaltung");
  EXPECT_EQ(console().attrAt(24, 12), MENU_HIGHLIGHT);
  EXPECT_EQ(blocks().tbsFileName(), "BAUSTEIN.TBS");
  EXPECT_EQ(blocks().blockCount(), 3);
}

TEST_F(TextBlockMenuTest, LoadingAFileWithoutBlocksTakesItsNameAndKeepsTheBlocks) {
  dir.write("LEER.TBS", tbsFile({}));
  openItem(1);
  press({ext(SCAN_CTRL_END)});
  type("LEER");
  press({enter()});
  EXPECT_FALSE(runTextMenu());
  EXPECT_EQ(message(), "Diese Datei ist noch (oder wieder) jungfräulich.");
  EXPECT_EQ(blocks().tbsFileName(), "LEER.TBS");
  EXPECT_EQ(blocks().blockCount(), 3);
  // A file without blocks counts as loaded for the menu: the item is finished and the text menu is
  // back, unlike after a name that was not found.
  EXPECT_EQ(console().attrAt(23, 12), MENU_HIGHLIGHT);
}

TEST_F(TextBlockMenuTest, ListFromTheMenu) {
  openItem(2);
  EXPECT_FALSE(runTextMenu());
  EXPECT_EQ(trimmed(cells(5, 1, 7)), "MfG");
  openItem(2);
  // openItem queues the full way again, and x closes the list that the first run left open for
  // want of a key.
  press({ch('x')});  // the only page: the list ends, and the item with it
  EXPECT_FALSE(runTextMenu());
  EXPECT_EQ(console().attrAt(23, 12), MENU_HIGHLIGHT);
  EXPECT_EQ(trimmed(row(24)), "");
  EXPECT_EQ(trimmed(row(5)), "");
}

TEST_F(TextBlockMenuTest, ListWithoutBlocksStaysInTheBar) {
  startWithoutBlocks();
  openItem(2);
  EXPECT_FALSE(runTextMenu());
  // The list reports and does not complete, so the bar stays for another choice, for example to
  // load a file.
  EXPECT_EQ(message(), "Sie haben keine Textbaustein-Datei geladen.");
  EXPECT_EQ(trimmed(row(24)), "T B S    : Datei laden   Liste   TBS-Verwaltung");
}

TEST_F(TextBlockMenuTest, MaintenanceRunsOnAClearScreenAndReloadsTheFile) {
  std::string seen;
  // Stands in for the maintenance and notes what the program shows at that moment. It also
  // rewrites the current file, so the new block can get into memory only if the file is loaded
  // after this function returns.
  blocks().maintainTextBlocks = [this, &seen] {
    seen = trimmed(row(1)) + "|" + trimmed(row(23)) + "|" + blocks().tbsFileName();
    dir.write("BAUSTEIN.TBS", tbsFile({{"neu", "neuer Baustein"}}));
  };
  openItem(3);
  EXPECT_FALSE(runTextMenu());
  // Two empty parts before the name: rows 1 and 23 were blank, so the menu was off the screen
  // while the maintenance ran.
  EXPECT_EQ(seen, "||BAUSTEIN.TBS");
  EXPECT_EQ(names(), (std::vector<std::string>{"neu"}));
  EXPECT_EQ(message(), "Ich habe die Datei geladen.");
  // The box character takes three bytes in UTF-8, so three bytes are one column here.
  EXPECT_EQ(row(20).substr(0, 3), "╔");  // the screen came back
  EXPECT_EQ(console().attrAt(23, 12), MENU_HIGHLIGHT);
}

TEST_F(TextBlockMenuTest, WithoutTheMaintenanceTheItemStaysInTheBar) {
  // An empty function must not be called. The item then does nothing, is not completed, and the
  // blocks in memory stay.
  blocks().maintainTextBlocks = nullptr;
  openItem(3);
  EXPECT_FALSE(runTextMenu());
  EXPECT_EQ(trimmed(row(24)), "T B S    : Datei laden   Liste   TBS-Verwaltung");
  EXPECT_EQ(blocks().blockCount(), 3);
}

}  // namespace
}  // namespace zpa::test
