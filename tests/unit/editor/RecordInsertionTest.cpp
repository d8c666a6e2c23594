/*
 * Drives the editor's keys for record data: F1 opens the address screen, F2 inserts the
 * salutation, F3 opens the article selection and F4 inserts the address block. A test fills the
 * buffer, sets the cursor state, queues keys and calls edit(), which returns false when the keys
 * run out and true when Escape leaves the editor. Results are read from the screen and, through
 * line(), from the buffer. The full window shows 18 text lines in rows 2 to 19, so the row of a
 * line follows from state().topLine.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "EditorFixture.h"
#include "RecordBytes.h"
#include "editor/RecordInsertion.h"
#include "platform/DosError.h"
#include "records/RecordScreen.h"

namespace zpa::test {
namespace {

using namespace keys;

const Key F1 = fkey(1);
const Key F2 = fkey(2);
const Key F3 = fkey(3);
const Key F4 = fkey(4);
const Key ESC_KEY = Key::character(ESC);
const Key ENTER_KEY = Key::character(ENTER);

// Address lines as the address screen prepares them, each in its full width (CP437).
std::array<std::string, ADDRESS_LINE_COUNT> addressOf(std::string_view addition) {
  // Index 0 is the salutation for F2, the other five are the block for F4, where a blank addition
  // (index 3) takes no line. Conversion comes before padding, since ß is two bytes in UTF-8 and
  // one in CP437 and would leave the field a column short.
  return {padTo(cp437("Sehr geehrter Herr Mustermann,"), 40),
          padTo("Herrn", 10),
          padTo("Max Mustermann", 24),
          padTo(cp437(addition), 30),
          padTo(cp437("Musterstraße 12"), 30),
          "D  4711 " + padTo("Musterstadt", 24)};
}

// n articles "A1", "A2", ... with descriptions "Artikel i" and prices i.00.
std::string articleFile(int n) {
  // The number in the first record counts every 256-byte record, itself and the blank second one
  // included: three articles give " 5" and 5 * 256 = 1280 bytes.
  std::string bytes = padTo(" " + std::to_string(n + 2), 256) + std::string(256, ' ');
  for (int i = 1; i <= n; ++i) {
    std::string r(256, ' ');
    // Offsets count from 0: number at 0, description at 8, price at 59. Bytes 46 to 58 stay blank.
    r.replace(0, 8, padTo("A" + std::to_string(i), 8));
    r.replace(8, 38, padTo("Artikel " + std::to_string(i), 38));
    r.replace(59, 8, padTo(std::to_string(i) + ".00", 8));
    bytes += r;
  }
  return bytes;
}

// A text line as the article selection leaves it: base (UTF-8) with quantity,
// description and number of article i, its price and the total in their columns.
std::string withArticle(std::string_view base, std::string_view quantity, int i, std::string_view price,
                        std::string_view total) {
  std::string l = padTo(base, 80);
  // Takes 1-based screen columns and replaces as many characters as it writes, so the columns
  // behind do not shift.
  const auto put = [&l](int column, std::string_view text) {
    l.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  };
  put(6, quantity);
  put(11, padTo("Artikel " + std::to_string(i), 38));
  put(50, padTo("A" + std::to_string(i), 8));
  put(60, price);
  put(69, total);
  // Only trailing blanks go, as in rowText; the leading ones matter when base is empty and the
  // quantity starts in column 6.
  return trimmed(l);
}

// The editor with its F1-F4 wired to the record data by the program.
class RecordDataTest : public EditorTest {
 protected:
  // Wires the file names before handing out the records, so a test that only prepares an address
  // has them too.
  RecordScreen& records() {
    wire();
    return rig().owners.records;
  }
  // Sets names only. A test that needs the data writes a file of that name into dir.
  void wire() {
    EditorRig& r = rig();
    r.configuration.standardAddressFile = "KUNDEN.ADR";
    r.configuration.standardArticleFile = "ARTIKEL.ART";
  }
  // Does by hand what leaving the address screen does, filling the lines and setting the flag to
  // 1, so F2 and F4 can be tested without an address file.
  void prepareAddress(std::string_view addition = "") {
    records().addressLines = addressOf(addition);
    records().addressLinesValid = 1;
  }
  // Puts the cursor on text line k in window row; the window shows the lines around it.
  void placeCursor(int k, int windowRow, int column) {
    state().topLine = k - (windowRow - window().topRow);
    state().currentLine = k;
    state().cursorRow = windowRow;
    state().cursorColumn = column;
    editor().showWindow();
  }
  std::string message() { return trimmed(cells(21, 12, 77)); }
  std::string rowText(int r) { return trimmed(row(r)); }
};

TEST_F(RecordDataTest, AddressKeysWithoutAnAddressSayNoRecordAndChangeNothing) {
  wire();
  openEmptyText();
  fillLines(buffer(), 0, 67);
  editor().showWindow();
  for (Key key : {F2, F4}) {
    press({key});
    EXPECT_FALSE(edit());
    EXPECT_EQ(message(), "Mir liegt kein  Datensatz vor.");
    EXPECT_EQ(rowText(2), "Zeile 0");
    EXPECT_EQ(state().cursorRow, 2);
  }
}

TEST_F(RecordDataTest, AddressLineGoesAtTheCursorUpToColumn37) {
  wire();
  openEmptyText();
  prepareAddress();
  state().cursorColumn = 38;
  // From column 38 the 40 characters would reach column 77, one too far. F4 is held to the same
  // limit, and after both refusals line and cursor are as before.
  press({F2, F4});
  EXPECT_FALSE(edit());
  EXPECT_EQ(message(), "Adressdaten bitte weiter links einfügen.");
  EXPECT_EQ(rowText(2), "");
  EXPECT_EQ(state().cursorRow, 2);

  console().setCell(2, 77, 'x', 7);
  state().cursorColumn = 37;
  press({F2});
  EXPECT_FALSE(edit());
  EXPECT_EQ(cells(2, 37, 76), "Sehr geehrter Herr Mustermann,          ");
  EXPECT_EQ(cells(2, 1, 36), std::string(36, ' '));
  EXPECT_EQ(cells(2, 77, 77), "x");  // the 40 characters end at column 76
  EXPECT_EQ(state().cursorRow, 3);
  EXPECT_EQ(state().currentLine, 1);
  EXPECT_EQ(message(), "");
}

TEST_F(RecordDataTest, AddressBlockTakesFiveLinesOrSixWithAnAddition) {
  // Lines "Zeile k" under the block; the cursor in column 3, so lines 1-4 start
  // in column 6 and line 5 in column 3.
  struct Case {
    const char* addition;
    std::vector<std::string> rows;  // window rows 4 on (text lines 2 on)
  };
  // The block overwrites and does not push text down: "Zeile 2" keeps columns 1 to 5 before
  // "Herrn". The line above the town is skipped and keeps its text, and the town in column 3
  // leaves only "Ze". With an addition everything from the street on sits one line lower.
  const std::vector<Case> cases = {
      {"",
       {"ZeileHerrn", "ZeileMax Mustermann", "ZeileMusterstraße 12", "Zeile 5", "ZeD  4711 Musterstadt",
        "Zeile 7"}},
      {"c/o Firma Muster",
       {"ZeileHerrn", "ZeileMax Mustermann", "Zeilec/o Firma Muster", "ZeileMusterstraße 12", "Zeile 6",
        "ZeD  4711 Musterstadt", "Zeile 8"}},
  };
  wire();
  for (const Case& c : cases) {
    openEmptyText();
    fillLines(buffer(), 0, 67);
    placeCursor(2, 4, 3);
    prepareAddress(c.addition);
    press({F4});
    EXPECT_FALSE(edit());
    for (std::size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(rowText(4 + static_cast<int>(i)), c.rows[i]) << c.addition << " row " << 4 + i;
    // The last expected row is the untouched line below the town, where the cursor stops: 2 + 6 -
    // 1 = 7, or 2 + 7 - 1 = 8 with an addition.
    EXPECT_EQ(state().currentLine, 2 + static_cast<int>(c.rows.size()) - 1) << c.addition;
    EXPECT_EQ(state().cursorColumn, 3);
  }
}

TEST_F(RecordDataTest, AddressBlockAtTheEndOfTheTextWritesTheRestOverLine67) {
  wire();
  openEmptyText();
  placeCursor(66, 18, 1);
  prepareAddress("Zusatz");
  press({F4});
  EXPECT_FALSE(edit());
  EXPECT_EQ(rowText(17), "");
  EXPECT_EQ(rowText(18), "   Herrn");
  // Name, addition and street over each other, the town line over them last.
  EXPECT_EQ(rowText(19), "D  4711 Musterstadt");
  EXPECT_EQ(state().currentLine, 67);
  // The block with an addition goes down six times. Only the step from 66 to 67 succeeds; the
  // other five sound the limit.
  EXPECT_EQ(sounds(), std::vector<std::string>(5, "limit"));
}

TEST_F(RecordDataTest, ArticleSelectionMakesRoomAndLeavesTheCursorSevenLinesHigherAtTheEnd) {
  wire();
  dir.write("ARTIKEL.ART", articleFile(3));
  openEmptyText();
  fillLines(buffer(), 0, 67);
  placeCursor(67, 19, 6);
  // Read and dropped, so the check at the end counts only the sounds that F3 causes.
  sounds();
  press({F3});
  EXPECT_FALSE(edit());  // waiting for the quantity
  EXPECT_EQ(state().currentLine, 60);
  EXPECT_EQ(state().cursorRow, 12);
  EXPECT_EQ(window().height, 11);
  EXPECT_EQ(window().bottomRow, 12);
  EXPECT_EQ(rowText(12), "Zeile 60");
  EXPECT_EQ(rowText(17), "");
  EXPECT_EQ(rowText(19), "");
  EXPECT_EQ(trimmed(cells(18, 11, 40)), "A1       Artikel 1");
  EXPECT_EQ(sounds(), std::vector<std::string>(7, "limit"));
}

TEST_F(RecordDataTest, ArticleLinesGoIntoTheTextAndTheFullWindowReturns) {
  wire();
  dir.write("ARTIKEL.ART", articleFile(3));
  openEmptyText();
  fillLines(buffer(), 0, 67);
  placeCursor(3, 5, 6);
  press({F3});
  type("2");
  press({ENTER_KEY});
  type("-1");
  press({ENTER_KEY, ESC_KEY});
  EXPECT_FALSE(edit());
  EXPECT_EQ(rowText(5), withArticle("Zeile 3", "  2", 1, "    1.00", "     2.00"));
  EXPECT_EQ(rowText(6), withArticle("Zeile 4", " -1", 2, "    2.00", "    -2.00"));
  EXPECT_EQ(rowText(7), "Zeile 5");
  EXPECT_EQ(state().currentLine, 5);
  EXPECT_EQ(state().cursorRow, 7);
  EXPECT_EQ(window().height, 18);
  EXPECT_EQ(window().bottomRow, 19);
  // The window rows show the text again, rows 23-25 the editor's header.
  for (int r = 13; r <= 19; ++r) EXPECT_EQ(rowText(r), "Zeile " + std::to_string(r - 2)) << r;
  EXPECT_EQ(trimmed(cells(23, 1, 50)), " Text    : Sie können nun Ihren Text bearbeiten !");
  // This Escape leaves the editor itself, so edit() returns true; the line is then checked in the
  // buffer and not on the screen.
  press({ESC_KEY});
  EXPECT_TRUE(edit());
  EXPECT_EQ(line(3), withArticle("Zeile 3", "  2", 1, "    1.00", "     2.00"));
}

TEST_F(RecordDataTest, ASmallWindowScrolledPastLine50KeepsTheCursorOnItsLine) {
  wire();
  dir.write("ARTIKEL.ART", articleFile(9));
  openEmptyText();
  fillLines(buffer(), 0, 67);
  placeCursor(60, 12, 1);
  press({F3});
  for (int i = 0; i < 7; ++i) {
    type("1");
    press({ENTER_KEY});
  }
  press({ESC_KEY});
  EXPECT_FALSE(edit());
  EXPECT_EQ(state().topLine, 50);
  EXPECT_EQ(state().currentLine, 67);
  EXPECT_EQ(state().cursorRow, 19);
  EXPECT_EQ(rowText(19), "Zeile 67");
  EXPECT_EQ(rowText(12), withArticle("Zeile 60", "  1", 1, "    1.00", "     1.00"));
  EXPECT_EQ(rowText(18), withArticle("Zeile 66", "  1", 7, "    7.00", "     7.00"));
}

TEST_F(RecordDataTest, LinesWrittenDuringTheSelectionAreInTheBufferAtOnce) {
  // A run that ends inside the selection saves the buffer, not the screen.
  wire();
  dir.write("ARTIKEL.ART", articleFile(3));
  openEmptyText();
  placeCursor(0, 2, 1);
  press({F3});
  type("4");
  press({ENTER_KEY});
  EXPECT_FALSE(edit());
  // The selection is still open here, with no Escape and no repaint before the store, and the
  // article line must be in the buffer all the same.
  editor().storeWindowForEmergency();
  EXPECT_EQ(line(0), withArticle("", "  4", 1, "    1.00", "     4.00"));
}

TEST_F(RecordDataTest, AddressScreenOverTheTextPreparesTheAddressAndKeepsInsertMode) {
  for (const char* name : {"START.ZPA", "MEM.ZPA"}) {
    const char* pages = std::getenv("ZPA_PAGES_DIR");
    // getenv gives null when the variable is unset; the assertion ends the test before a path is
    // built from it.
    ASSERT_NE(pages, nullptr) << "ZPA_PAGES_DIR must name the compiled screens (ctest sets it)";
    std::filesystem::copy_file(std::filesystem::path(pages) / name, dir.path / name);
    ASSERT_EQ(rig().pages.loadImageFile(name), dos::OK);
  }
  // Header, standard values and one address.
  const std::string address = padTo(" 3", 256) + std::string(256, ' ');
  std::string record(256, ' ');
  // Position and width come from FIELDS, and padding to the full width keeps the record at 256
  // bytes. Field 3 is not filled and stays blank.
  const auto put = [&record](std::size_t field, std::string_view text) {
    const FieldLayout f = AddressRecord::FIELDS[field];
    record.replace(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.width),
                   padTo(text, static_cast<std::size_t>(f.width)));
  };
  put(0, "Frau");
  put(1, "Erika");
  put(2, "Muster");
  put(4, "Weg 1");
  put(5, "D");
  put(6, "1234");
  put(7, "Ort");
  put(8, "Liebe Erika,");
  dir.write("KUNDEN.ADR", address + record);

  wire();
  openEmptyText();
  fillLines(buffer(), 0, 67);
  editor().showWindow();
  EXPECT_FALSE(edit());  // the status line as the editor shows it
  // All 25 rows, taken before insert mode is switched on; the address screen must give back each
  // of them.
  const std::vector<std::string> before = [this] {
    std::vector<std::string> rows;
    for (int r = 1; r <= 25; ++r) rows.push_back(row(r));
    return rows;
  }();
  // Insert mode goes on before F1 and has to survive the address screen, in the state and in the
  // cursor's shape. Escape closes that screen and prepares the address of the one record.
  press({Key::extended(SCAN_INS), F1, ESC_KEY});
  EXPECT_FALSE(edit());
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(row(r), before[static_cast<std::size_t>(r - 1)]) << r;
  EXPECT_EQ(state().insertMode, 1);
  EXPECT_EQ(console().cursorStart(), rig().pages.insertCursor.start);
  EXPECT_EQ(records().addressLinesValid, 1);

  press({F2});
  EXPECT_FALSE(edit());
  // The last field filled above, "Liebe Erika,", arrives as the salutation.
  EXPECT_EQ(rowText(2), "Liebe Erika,");
  EXPECT_EQ(state().insertMode, 0);  // moving down ends insert mode
}

}  // namespace
}  // namespace zpa::test
