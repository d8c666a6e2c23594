/*
 * Checks the list from which a file is picked with the cursor keys: its layout, its movement keys,
 * its outputs and the restoring of the screen beneath. The tests create files in dir, queue keys
 * and call pickFromFileList with a pattern, then read the picked names from rig.files. Entries
 * fill a row of six slots before the next row starts, and the expected files follow from that
 * grid. A call that does not return has run out of keys, which leaves the list on the screen for
 * inspection.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "DialogFixture.h"
#include "base/Messages.h"
#include "dialog/FileDialogs.h"

namespace zpa::test {
namespace {

class FileListTest : public DialogTest {
 protected:
  void files(std::initializer_list<const char*> names) {
    for (const char* name : names) dir.write(name, "x");
  }
  // Eight names fill the first row with A to F and leave G and H on the second, so there is a
  // short last row to move into.
  void eightFiles() { files({"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT", "F.TXT", "G.TXT", "H.TXT"}); }
  // A screen that is not blank, to see it come back.
  void busyScreen() {
    // Neighbouring cells differ in their letter and each row has its own attribute, so lost,
    // shifted or half-restored parts show up in a comparison. Row 1, column 1 gets c with
    // attribute 1.
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        console().setCell(r, c, static_cast<std::uint8_t>('a' + (r + c) % 26), static_cast<std::uint8_t>(r));
      }
    }
  }
  // Runs one whole choice and returns the file name; the keys must therefore end with Enter or
  // Esc, or the call would not finish.
  std::string pick(std::string_view keys, std::string_view pattern = "*.TXT") {
    press(keys);
    rig.files.pickFromFileList(pattern);
    return rig.files.pickedFile;
  }
};

TEST_F(FileListTest, LayoutSixSlotsOfThirteenColumnsAndTheLegend) {
  eightFiles();
  EXPECT_FALSE(returns([&] { rig.files.pickFromFileList("*.TXT"); }));
  // Six slots of 13 columns make 78, so two blanks remain at the end of the row. Names are padded
  // to eight, which lines up the points.
  EXPECT_EQ(text(1, 1, 80),
            "A       .TXT B       .TXT C       .TXT D       .TXT E       .TXT F       .TXT   ");
  EXPECT_EQ(trimmed(text(2, 1, 80)), "G       .TXT H       .TXT");
  EXPECT_EQ(trimmed(text(3, 1, 80)), "");
  EXPECT_EQ(text(25, 1, 80),
            "Auswählen mit Pfeiltasten und Bestätigen mit <ENTER>          <ESC>  Abbrechen  ");
  EXPECT_EQ(console().attrAt(25, 1), 0x0F);
  EXPECT_EQ(console().attrAt(25, 52), 0x0F);
  EXPECT_EQ(console().attrAt(25, 62), 0x70);
  EXPECT_EQ(console().attrAt(25, 68), 0x70);
  EXPECT_EQ(console().attrAt(25, 69), 0x07);
  // The current entry is highlighted over its 12 characters, the slot's blank is not.
  for (int c = 1; c <= 12; ++c) EXPECT_EQ(console().attrAt(1, c), 112);
  EXPECT_EQ(console().attrAt(1, 13), 0x07);
  EXPECT_EQ(console().attrAt(1, 14), 0x07);
  EXPECT_FALSE(console().cursorVisible());
}

// One key sequence and the file it must end on, counted from the first entry, where a list starts.
struct PickCase {
  const char* keys;
  const char* file;
};

// Right and Left stay within a row, while Space runs through the entries in order: from F, Right
// stays on F and Space goes on to G. Tab steps forward as well, Backspace and Shift-Tab step back,
// and keys without a meaning in the list are ignored.
TEST_F(FileListTest, KeysOverEightFiles) {
  eightFiles();
  const PickCase cases[] = {
      {"<Enter>", "A.TXT"},
      {"<Right><Enter>", "B.TXT"},
      {"<Down><Enter>", "G.TXT"},
      {"<Right><Right><Right><Right><Down><Enter>", "E.TXT"},  // slot 5 has nothing below it
      {"<Right><Down><Enter>", "H.TXT"},
      {"<Down><Right><Right><Enter>", "H.TXT"},  // Right on the last entry
      {"<Down><Right><Space><Enter>", "A.TXT"},  // Space on the last entry goes back to the first
      {"<Right><Right><Right><Right><Right><Space><Enter>", "G.TXT"},
      {"<Right><Right><Right><Right><Right><Right><Enter>", "F.TXT"},  // slot 6 is the row's end
      {"<Space><Space><Enter>", "C.TXT"},
      {"<Left><Enter>", "A.TXT"},
      {"<Down><Left><Enter>", "G.TXT"},  // no wrap to the previous row
      {"<Up><Enter>", "A.TXT"},
      {"<Down><Down><Up><Enter>", "A.TXT"},
      {"<Tab><Tab><Tab><BS><Enter>", "C.TXT"},
      {"<Tab><Tab><S-Tab><Enter>", "B.TXT"},
      {"xq<F1><Home><End><key:1><Enter>", "A.TXT"},
      {"<Right><Esc>", ""},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(pick(c.keys), c.file);
    // Nothing may be left over: an earlier end of the list would leave keys in the queue for
    // whatever reads next.
    EXPECT_TRUE(host.keys.empty());
  }
}

TEST_F(FileListTest, OneFileKeysDoNothing) {
  files({"NUR.TXT"});
  EXPECT_EQ(pick("<Right><Down><Left><Up><Space><Tab><Enter>"), "NUR.TXT");
}

// One choice fills three fields: the name padded to eight, the bare name, and the name with its
// extension. Esc must clear all three, or the caller would act on the choice before.
TEST_F(FileListTest, ThreeOutputs) {
  files({"BRIEF.TXT", "readme"});
  pick("<Enter>", "BRIEF.*");
  EXPECT_EQ(rig.files.pickedNamePadded, "BRIEF   ");
  EXPECT_EQ(rig.files.pickedName, "BRIEF");
  EXPECT_EQ(rig.files.pickedFile, "BRIEF.TXT");
  // A stored name in small letters is listed as DOS lists it; no extension gives the bare name.
  pick("<Right><Enter>", "*");
  EXPECT_EQ(rig.files.pickedNamePadded, "README  ");
  EXPECT_EQ(rig.files.pickedFile, "README");
  pick("<Esc>", "*");
  EXPECT_EQ(rig.files.pickedNamePadded, "");
  EXPECT_EQ(rig.files.pickedName, "");
  EXPECT_EQ(rig.files.pickedFile, "");
}

TEST_F(FileListTest, NamesNoNameFieldCouldTakeAreLeftOut) {
  // langername has ten letters where the field takes eight, and the third name starts with an
  // umlaut.
  files({"langername.txt", "A.TXT", "ÄRGER.TXT"});
  EXPECT_FALSE(returns([&] { rig.files.pickFromFileList("*.TXT"); }));
  EXPECT_EQ(trimmed(text(1, 1, 80)), "A       .TXT");
}

TEST_F(FileListTest, ScreenComesBackAfterEscapeAndAfterAChoice) {
  eightFiles();
  busyScreen();
  console().locate(7, 9);
  // Taken once for both runs, so the second also depends on the first having restored everything.
  const auto before = screenBytes();
  for (const char* keys : {"<Right><Esc>", "<Down><Enter>"}) {
    pick(keys);
    EXPECT_EQ(screenBytes(), before);
  }
}

// Nothing is drawn and no message is shown. The caller learns of it through NO_FILES in
// pickedNamePadded and finds the number for its own message in rig.errors.
TEST_F(FileListTest, NoMatchingFileGivesNoFilesAndTheNumberForTheCaller) {
  files({"A.TXT"});
  busyScreen();
  const auto before = screenBytes();
  rig.files.pickFromFileList("*.TBS");
  EXPECT_EQ(rig.files.pickedNamePadded, NO_FILES);
  EXPECT_EQ(rig.errors.messageNumber, msg::FILE_NOT_FOUND);
  EXPECT_EQ(screenBytes(), before);
  EXPECT_EQ(rig.messages.messageShown, 0);
}

// More names than rows 1-24 hold are shown a screen of 144 at a time; PgDn and
// PgUp turn the screens, row 25 keeps the legend.
TEST_F(FileListTest, LongListIsPagedAndNeverWritesPastRow24) {
  for (int i = 1; i <= 150; ++i) {
    char name[16];
    // Three digits make alphabetical and numerical order agree, so entry n of the list is file n.
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    dir.write(name, "");
  }
  EXPECT_FALSE(returns([&] { rig.files.pickFromFileList("*.TXT"); }));
  // Entry 144 is the last that fits, 24 rows of six. Its slot is the sixth, which starts at column
  // 5 * 13 + 1 = 66.
  EXPECT_EQ(text(24, 66, 77), "F144    .TXT");
  EXPECT_EQ(text(25, 1, 80),
            "Auswählen mit Pfeiltasten und Bestätigen mit <ENTER>Seite 1/2 <ESC>  Abbrechen  ");
  host.keys.clear();

  // Down through more rows than there are stays on row 24.
  std::string downs;
  // Thirty steps are more than the 23 from row 1 to row 24. The first slot of row 24 is entry 23 *
  // 6 + 1 = 139, so Down does not turn the page.
  for (int i = 0; i < 30; ++i) downs += "<Down>";
  EXPECT_EQ(pick(downs + "<Enter>"), "F139.TXT");

  // Page 2 holds F145 to F150 in one row and starts on F145. Down finds nothing below, five Spaces
  // reach F150 and the sixth wraps to F145, the first entry of this page and not of the whole
  // list. PgUp on page 1 changes nothing.
  const PickCase cases[] = {
      {"<PgDn><Right><Enter>", "F146.TXT"},
      {"<PgDn><Down><Space><Space><Space><Space><Space><Space><Enter>", "F145.TXT"},
      {"<PgDn><PgDn><PgUp><Enter>", "F001.TXT"},
      {"<PgUp><Enter>", "F001.TXT"},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(pick(c.keys), c.file);
  }
  press("<PgDn>");
  EXPECT_FALSE(returns([&] { rig.files.pickFromFileList("*.TXT"); }));
  // The six names of the last page must stand on a cleared screen, so row 2 may not show names
  // from page 1.
  EXPECT_EQ(trimmed(text(1, 1, 80)),
            "F145    .TXT F146    .TXT F147    .TXT F148    .TXT F149    .TXT F150    .TXT");
  EXPECT_EQ(trimmed(text(2, 1, 80)), "");
  EXPECT_EQ(text(25, 53, 61), "Seite 2/2");
}

}  // namespace
}  // namespace zpa::test
