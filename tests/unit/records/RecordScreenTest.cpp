/*
 * Drives the record maintenance screen with scripted keys and checks three things together: the
 * drawn page, the screen's own counters and the bytes of the record file. Files are built from
 * fixed-length records: record 1 is a header holding the number of the last record, record 2 holds
 * the standard values, and the data starts at record 3. The small builders make the expected
 * bytes, the first fixture supplies pages, configuration and a way to run the screen, and the
 * second adds an open file for the tests of the file menu. When the keys run out the screen is cut
 * off in mid-visit, so many tests look at a state the user would still be sitting in. Disk faults
 * are switched on around a visit and taken back before the file is compared.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <thread>

#include "DialogFixture.h"
#include "RecordBytes.h"
#include "base/Messages.h"
#include "platform/DosError.h"
#include "records/RecordScreen.h"

namespace zpa::test {
namespace {

// An unset variable gives an empty path instead of constructing a path from a null pointer. SetUp
// tests for the empty path and stops with a readable message.
std::filesystem::path pagesDir() {
  const char* dir = std::getenv("ZPA_PAGES_DIR");
  return dir != nullptr ? std::filesystem::path(dir) : std::filesystem::path();
}

// A text-block record (CP437): name and text blank-filled, byte 77 blank.
std::string block(std::string_view name, std::string_view text) {
  // The name takes 5 bytes and the text 73, which makes 78. Conversion to CP437 comes before
  // padding because an umlaut is two bytes in UTF-8 but one in CP437; padding first would leave
  // the record short.
  return padTo(cp437(name), 5) + padTo(cp437(text), 73);
}

// The number has a leading blank and is filled up to the record length, so header(8, 78) is " 8"
// and 76 blanks. The value is the number of the last record, not a count of the data records: a
// file with header 8 has data in records 3 to 8.
std::string header(int last, std::size_t length) {
  return padTo(" " + std::to_string(last), length);
}

// An address record from its twelve fields (UTF-8).
std::string address(const std::vector<std::string>& values) {
  // Values missing at the end of the list become blank fields, so address({}) is a whole blank
  // record and serves as the standard record of the address files.
  std::string r;
  for (std::size_t i = 0; i < AddressRecord::FIELDS.size(); ++i) {
    r += padTo(cp437(i < values.size() ? values[i] : ""),
               static_cast<std::size_t>(AddressRecord::FIELDS[i].width));
  }
  return r;
}

// Each test gets its own screen, but the runs inside one test share it. The search term, the
// address lines and the open file therefore carry over from one run to the next, and later key
// strings depend on what earlier ones left.
class RecordScreenTest : public DialogTest {
 protected:
  // Must stay declared before the screen: members are initialised in the order of declaration, and
  // the screen's context is built from this one. Tests read it to see which file and record the
  // screen left behind, and write to it to choose the file of the next visit.
  CurrentRecordFiles current;
  RecordScreen screen{RecordScreenContext{rig.core.context(), current}};

  // A fatal assertion in SetUp keeps the test body from running, so a missing page does not show
  // up as a row of misleading text mismatches. The page images are copied first because they are
  // then loaded by their bare names.
  void SetUp() override {
    ASSERT_FALSE(pagesDir().empty()) << "ZPA_PAGES_DIR must name the compiled screens (ctest sets it)";
    for (const char* name : {"START.ZPA", "MEM.ZPA"})
      std::filesystem::copy_file(pagesDir() / name, dir.path / name);
    ASSERT_EQ(rig.pages.loadImageFile("START.ZPA"), dos::OK);
    ASSERT_EQ(rig.pages.loadImageFile("MEM.ZPA"), dos::OK);
    // These are the files the screen starts with as long as no other name has been made current
    // for the kind. Replacing current by a fresh object brings a test back to them.
    rig.configuration.standardAddressFile = "KUNDEN.ADR";
    rig.configuration.standardArticleFile = "ARTIKEL.ART";
    rig.configuration.standardTextBlockFile = "BAUSTEIN.TBS";
  }

  // Blocks B3 .. B<last> in records 3 .. last, with texts "Text 3", ...
  void writeBlocks(const std::string& name, int last) {
    // Record 2 is left blank as the standard record. With last = 9 the file has 9 records of 78
    // bytes, 702 in all, of which B3 to B9 are data.
    std::string bytes = header(last, 78) + block("", "");
    for (int n = 3; n <= last; ++n) bytes += block("B" + std::to_string(n), "Text " + std::to_string(n));
    dir.write(name, bytes);
  }
  // Record numbers start at 1, so record 5 of a text-block file begins at byte 4 * 78 = 312.
  // Address and article files need the length 256 passed in.
  std::string record(const std::string& name, int n, std::size_t length = 78) {
    return dir.read(name).substr(static_cast<std::size_t>(n - 1) * length, length);
  }
  // Runs the screen of kind on the keys; true when it was left with Esc.
  bool run(RecordKind kind, std::string_view keys) {
    // The keys are queued before the screen starts and are read from the queue while it runs. A
    // false result means they were used up with the screen still waiting, so nothing that happens
    // on leaving, such as storing the position, has been done.
    press(keys);
    return returns([&] { screen.maintainRecords(kind); });
  }
  // The block shown on the text-block screen: name and text, without trailing blanks.
  std::string shownBlock() { return trimmed(text(14, 31, 35)) + "|" + trimmed(text(18, 5, 76)); }
};

// Each run ends without Esc, so no position is stored and the next run begins at record 3 again.
TEST_F(RecordScreenTest, BrowsingShowsRecordsWithTheirEndMessages) {
  writeBlocks("BAUSTEIN.TBS", 9);
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, ""));
  EXPECT_EQ(shownBlock(), "B3|Text 3");
  EXPECT_EQ(text(2, 66, 78), "BAUSTEIN.TBS ");
  EXPECT_EQ(text(24, 1, 14), " F 9  vorwärts");
  EXPECT_EQ(text(25, 69, 78), "<ESC> Ende");
  // This flag says that the form holds a stored record. It is 0 while the fields are blank or show
  // standard values, and changing and deleting depend on it.
  EXPECT_EQ(screen.recordShown, 1);

  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F7>"));
  EXPECT_EQ(shownBlock(), "B3|Text 3");
  EXPECT_EQ(messageLine(), messageText(msg::FIRST_RECORD));

  // Enter steps forward like F9: from record 3 the keys lead to 4, 5, 6 and back to 5. The empty
  // message line shows that no end message is left over in the middle of the file.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9><Enter><F9><F7>"));
  EXPECT_EQ(shownBlock(), "B5|Text 5");
  EXPECT_EQ(messageLine(), "");

  // Six steps lead from record 3 to record 9; the seventh finds no further record and stays there.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9><F9><F9><F9><F9><F9><F9>"));
  EXPECT_EQ(shownBlock(), "B9|Text 9");
  EXPECT_EQ(screen.file.currentRecord, 9);
  EXPECT_EQ(messageLine(), messageText(msg::LAST_RECORD));
}

// A header value of 2 means that only the header and the standard record exist. The current record
// then stays at 2, just before the first possible data record, whatever key is pressed.
TEST_F(RecordScreenTest, AnEmptyFileRefusesEveryStep) {
  dir.write("BAUSTEIN.TBS", header(2, 78) + block("", ""));
  for (const char* keys :
       {"", "<F9>", "<F7>", "<Enter>", "<F10>#a<Enter>", "<F10><C-End>#e<Enter>", "<F8>", "<F6>"}) {
    EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, keys)) << keys;
    // Changing and deleting need a record on the screen and answer with message 19. Opening,
    // stepping and searching, including the jumps to the first and last record, answer with 43.
    const int expected =
        std::string_view(keys).starts_with("<F8>") || std::string_view(keys).starts_with("<F6>") ? 19 : 43;
    EXPECT_EQ(messageLine(), messageText(expected)) << keys;
    EXPECT_EQ(screen.file.currentRecord, 2) << keys;
    EXPECT_EQ(screen.recordShown, 0) << keys;
  }
  EXPECT_EQ(dir.read("BAUSTEIN.TBS"), header(2, 78) + block("", ""));
}

// Numbers after # count data records from 1, so #2 leads to file record 4. A number beyond either
// end stops at the nearest record with a message, while 40000, above the 16-bit limit of 32767, is
// refused and leaves record 3 showing.
TEST_F(RecordScreenTest, SearchCommandsGoToRecordNumbers) {
  writeBlocks("BAUSTEIN.TBS", 9);
  struct Case {
    const char* input;
    int record;
    int message;  // -1 none, 0 the free text
  };
  for (const Case& c :
       {Case{"#2", 4, -1}, Case{"#99", 9, 23}, Case{"#32767", 9, 23}, Case{"#-5", 3, 21}, Case{"#a", 3, -1},
        Case{"#e", 9, 23}, Case{"#40000", 3, 12}, Case{"#0", 3, 0}, Case{"#x", 3, 0}, Case{"#", 3, 0}}) {
    // The search field starts with the term of the run before, so Ctrl-End clears it first.
    // Without that the inputs of successive cases would mix.
    EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, std::string("<F10><C-End>") + c.input + "<Enter>")) << c.input;
    EXPECT_EQ(screen.file.currentRecord, c.record) << c.input;
    const std::string expected = c.message < 0    ? ""
                                 : c.message == 0 ? "Ich habe den Suchbegriff nicht (mehr) gefunden."
                                                  : messageText(c.message);
    EXPECT_EQ(messageLine(), expected) << c.input;
    EXPECT_EQ(screen.searchTerm, c.input);
  }
}

// Name and text are searched as one string. "ABCDS" fills its 5 bytes completely, so the "S" meets
// "trasse 1" and record 4 contains "Str" although neither field does.
TEST_F(RecordScreenTest, TextSearchRunsOverTheWholeHeaderView) {
  dir.write("BAUSTEIN.TBS", header(6, 78) + block("", "") + block("Haus", "Tor") +
                                block("ABCDS", "trasse 1") + block("x", "Hauptstraße") + block("y", "Str"));
  // Found across the field boundary in record 4; asked to go on: no.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F10>Str<Enter>n<Enter>"));
  EXPECT_EQ(screen.file.currentRecord, 4);
  EXPECT_EQ(shownBlock(), "ABCDS|trasse 1");
  // Going on: record 6 (case matters, so not "straße"), then nothing more; the screen keeps 6.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F10><Enter>j<Enter>j<Enter>"));
  EXPECT_EQ(screen.file.currentRecord, 6);
  EXPECT_EQ(shownBlock(), "y|Str");
  EXPECT_EQ(messageLine(), "Ich habe den Suchbegriff nicht (mehr) gefunden.");
  // Nothing found at all: the record shown before stays.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9><F10><C-End>zzz<Enter>"));
  EXPECT_EQ(screen.file.currentRecord, 4);
  EXPECT_EQ(shownBlock(), "ABCDS|trasse 1");
  // Esc in the search field, or an empty search, change nothing.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9><F10><Esc><F10><C-End><Enter>"));
  EXPECT_EQ(screen.file.currentRecord, 4);
  EXPECT_EQ(screen.searchTerm, "zzz");
}

// The last field is filled to its end, which puts the Q on byte 256 of the record. Searching for Q
// must fail, while a dash from the bytes before it is found and leads to the question whether to
// go on.
TEST_F(RecordScreenTest, TheLastByteOfAnAddressIsNotSearched) {
  std::string last =
      address({"", "", "Berg", "", "Weg", "", "", "Ort", "", "", "", std::string(30, '-') + "Q"});
  dir.write("KUNDEN.ADR", header(3, 256) + address({}) + last);
  EXPECT_FALSE(run(RecordKind::ADDRESS, "<F10>Q<Enter>"));
  EXPECT_EQ(messageLine(), "Ich habe den Suchbegriff nicht (mehr) gefunden.");
  EXPECT_FALSE(run(RecordKind::ADDRESS, "<F10><C-End>-<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::ASK_SEARCH_ON));  // the question stays until answered
}

// Header 7 becomes 8 and the new data lands in record 8. F9 and F5, pressed inside the fields,
// neither step to another record nor open the file menu, and they leave no trace in the saved
// text.
TEST_F(RecordScreenTest, NewRecordIsAppendedAndTheHeaderRewritten) {
  writeBlocks("BAUSTEIN.TBS", 7);
  EXPECT_TRUE(
      run(RecordKind::TEXT_BLOCK, "<F4>MfG<F9><Enter>Mit freundlichen Grüßen<F5><Enter>j<Enter><Esc>"));
  EXPECT_EQ(record("BAUSTEIN.TBS", 1), header(8, 78));
  EXPECT_EQ(record("BAUSTEIN.TBS", 8), block("MfG", "Mit freundlichen Grüßen"));
  EXPECT_EQ(screen.file.currentRecord, 8);
  // The position is stored because this visit ends with Esc. The next run therefore starts at
  // record 8.
  EXPECT_EQ(current.position(RecordKind::TEXT_BLOCK), 8);
  EXPECT_EQ(current.fileName(RecordKind::TEXT_BLOCK), "BAUSTEIN.TBS");

  // The title and the new record's number while entering.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F4>"));
  EXPECT_EQ(text(25, 27, 52), " Neuen Datensatz eingeben ");
  EXPECT_EQ(text(25, 62, 78), " <ESC>  Abbrechen");
  // The number on the form is the one the search command uses, two less than the file record: the
  // next record would be 9, so 7 is shown.
  EXPECT_EQ(text(14, 70, 74), " 7   ");
}

// Giving up a new entry blanks the form but keeps the current record number at 4. Because nothing
// is shown any more, F8 and F6 must refuse instead of acting on record 4 unseen.
TEST_F(RecordScreenTest, AbandonedNewRecordLeavesNothingToChangeOrDelete) {
  writeBlocks("BAUSTEIN.TBS", 5);
  const std::string before = dir.read("BAUSTEIN.TBS");
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9><F4>ab<Esc><F8>"));
  EXPECT_EQ(messageLine(), messageText(msg::NO_RECORD));
  EXPECT_EQ(shownBlock(), "|");
  EXPECT_EQ(screen.file.currentRecord, 4);
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F4><Esc><F6>"));
  EXPECT_EQ(messageLine(), messageText(msg::NO_RECORD));
  EXPECT_EQ(dir.read("BAUSTEIN.TBS"), before);
}

// Standard values are written to record 2 and the header stays at 3, since no data record was
// added. They stay on the screen afterwards, but do not count as a shown record.
TEST_F(RecordScreenTest, StandardValuesStartEveryNewRecord) {
  writeBlocks("BAUSTEIN.TBS", 3);
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F3>Std<Enter>Vorgabe<Enter>j<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::STANDARD_VALUES_SAVED));
  EXPECT_EQ(record("BAUSTEIN.TBS", 2), block("Std", "Vorgabe"));
  EXPECT_EQ(record("BAUSTEIN.TBS", 1), header(3, 78));
  EXPECT_EQ(shownBlock(), "Std|Vorgabe");  // the screen keeps showing them
  EXPECT_EQ(screen.file.currentRecord, 3);
  EXPECT_EQ(screen.recordShown, 0);

  // Taken over as they stand, one field changed.
  EXPECT_TRUE(run(RecordKind::TEXT_BLOCK, "<F4><Enter><C-End>Eigen<Enter>j<Enter><Esc>"));
  EXPECT_EQ(record("BAUSTEIN.TBS", 4), block("Std", "Eigen"));
  EXPECT_EQ(record("BAUSTEIN.TBS", 1), header(4, 78));
}

// A change writes to the record's own place and must leave the header value alone. Giving the
// change up has to bring back the stored text, since the typed text is already in the form.
TEST_F(RecordScreenTest, ChangeRewritesTheRecordInPlace) {
  writeBlocks("BAUSTEIN.TBS", 5);
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9><F8><C-End>neu<Enter><Enter>j<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::CHANGED_RECORD_SAVED));
  EXPECT_EQ(record("BAUSTEIN.TBS", 4), block("neu", "Text 4"));
  EXPECT_EQ(record("BAUSTEIN.TBS", 1), header(5, 78));
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F8>"));
  EXPECT_EQ(text(25, 30, 50), " Datensatz verändern ");
  // Esc while changing shows the record as it is stored.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9><F8><C-End>xyz<Esc>"));
  EXPECT_EQ(shownBlock(), "neu|Text 4");
  EXPECT_EQ(screen.file.currentRecord, 4);
  EXPECT_EQ(screen.recordShown, 1);
  EXPECT_EQ(record("BAUSTEIN.TBS", 4), block("neu", "Text 4"));
}

// Deleting keeps the file dense: the last record is copied over the deleted one and the header
// value goes down by one. The order of the records is not kept, so the number of the moved record
// changes.
TEST_F(RecordScreenTest, DeleteMovesTheLastRecordIntoTheGap) {
  writeBlocks("BAUSTEIN.TBS", 9);
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F10>#3<Enter><F6>n<Enter>"));
  EXPECT_EQ(record("BAUSTEIN.TBS", 1), header(9, 78));
  EXPECT_EQ(shownBlock(), "B5|Text 5");

  // #3 is record 5. After the answer j, record 9 is copied there and the header says 8.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F10><C-End>#3<Enter><F6>j<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::RECORD_DELETED));
  EXPECT_EQ(record("BAUSTEIN.TBS", 1), header(8, 78));
  EXPECT_EQ(record("BAUSTEIN.TBS", 5), block("B9", "Text 9"));
  // The file is not shortened. Its old ninth record still lies behind the counted ones, so the
  // header, not the file size, tells how many records are valid.
  EXPECT_EQ(dir.read("BAUSTEIN.TBS").size(), 9u * 78);
  EXPECT_EQ(screen.file.currentRecord, 5);
  EXPECT_EQ(screen.recordShown, 0);
  EXPECT_EQ(shownBlock(), "|");

  // Record 5 now holds B9; deleting it moves B8 in and lowers the header to 7. The form is blank
  // while the current record stays 5, so F9 goes on to record 6.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F10><C-End>#3<Enter><F6>j<Enter><F9>"));
  EXPECT_EQ(shownBlock(), "B6|Text 6");
  EXPECT_EQ(record("BAUSTEIN.TBS", 1), header(7, 78));
}

// The lines are prepared from the shown address for use elsewhere, and the flag beside them says
// whether they hold anything. The flag changes with the form, not with opening or closing the
// file.
TEST_F(RecordScreenTest, AddressLinesFollowTheAddressShown) {
  dir.write("KUNDEN.ADR", header(4, 256) + address({}) +
                              address({"Frau", "Anna", "Berg", "", "Am Hang 2", "D", "4711", "Musterstadt",
                                       "Sehr geehrte Frau Berg,"}) +
                              address({"Firma", "", "Berg", "Zusatz", "Weg 1", "A", "1234", "Wien"}));
  EXPECT_FALSE(run(RecordKind::ADDRESS, ""));
  ASSERT_EQ(screen.addressLinesValid, 1);
  EXPECT_EQ(screen.addressLines[0], padTo("Sehr geehrte Frau Berg,", 40));
  EXPECT_EQ(screen.addressLines[1], "Frau      ");
  // The first name loses its trailing blanks and gets one blank behind it, while the last name
  // keeps its full width of 20. "Anna" thus gives 4 + 1 + 20 = 25 characters, and an address
  // without a first name gives just 20, with no leading blank.
  EXPECT_EQ(screen.addressLines[2], "Anna Berg" + std::string(16, ' '));
  EXPECT_EQ(screen.addressLines[3], std::string(30, ' '));
  EXPECT_EQ(screen.addressLines[4], padTo("Am Hang 2", 30));
  EXPECT_EQ(screen.addressLines[5], "D  4711 " + padTo("Musterstadt", 24));

  EXPECT_FALSE(run(RecordKind::ADDRESS, "<F9>"));
  EXPECT_EQ(screen.addressLines[2], "Berg" + std::string(16, ' '));
  EXPECT_EQ(screen.addressLines[3], padTo("Zusatz", 30));

  // They outlive the screen and a change of file, and go with an abandoned new record.
  dir.write("LEER.ADR", header(2, 256) + address({}));
  EXPECT_FALSE(run(RecordKind::ADDRESS, "<F5><Enter>LEER<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::FILE_EMPTY));
  EXPECT_EQ(screen.addressLines[2], "Anna Berg" + std::string(16, ' '));
  // The visit before made LEER.ADR the current file. Setting the name back by hand lets the next
  // visit open the filled file again.
  current.fileName(RecordKind::ADDRESS) = "KUNDEN.ADR";
  EXPECT_TRUE(run(RecordKind::ADDRESS, "<Esc>"));
  EXPECT_EQ(screen.addressLinesValid, 1);
  EXPECT_FALSE(run(RecordKind::ADDRESS, "<F4><Esc>"));
  EXPECT_EQ(screen.addressLinesValid, 0);
}

// The message for a file that did not open must outlast F9 and F7. If the steps treated a closed
// file like one without records, the user would be told that it is empty.
TEST_F(RecordScreenTest, AFileThatCannotBeOpenedIsNotCalledEmpty) {
  // A directory under the text-block file's name: refused in words, and the
  // keys that step through records leave that message where it is.
  std::filesystem::create_directory(dir.path / "BAUSTEIN.TBS");
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, ""));
  const std::string refused = messageLine();
  EXPECT_NE(refused.find("keine gew"), std::string::npos) << refused;
  for (const char* step : {"<F9>", "<F7>"}) {
    EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, step)) << step;
    EXPECT_EQ(messageLine(), refused) << step << ": said again, not called empty";
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.path / "BAUSTEIN.TBS"));
}

// Checks that a refused path is not blamed on its extension, and that no file is made in the
// folder above the test directory.
TEST_F(RecordScreenTest, ANameTheDiskRefusesIsNotCalledAWrongExtension) {
  // A hand-made configuration naming a file in another folder: the name ends
  // on .ADR, so the screen must not say that it does not.
  current.fileName(RecordKind::ADDRESS) = "../AUSSEN.ADR";
  EXPECT_FALSE(run(RecordKind::ADDRESS, ""));
  EXPECT_EQ(messageLine().find("endet nicht auf"), std::string::npos) << messageLine();
  EXPECT_FALSE(std::filesystem::exists(dir.path.parent_path() / "AUSSEN.ADR"));
}

// Leaving with Esc stores record 5 and the next visit opens there. When the file then has only 4
// records, the stored number lies beyond the end and the screen falls back to record 3.
TEST_F(RecordScreenTest, TheScreenReopensAtTheRecordLeft) {
  writeBlocks("BAUSTEIN.TBS", 9);
  EXPECT_TRUE(run(RecordKind::TEXT_BLOCK, "<F9><F9><Esc>"));
  EXPECT_EQ(current.position(RecordKind::TEXT_BLOCK), 5);
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, ""));
  EXPECT_EQ(shownBlock(), "B5|Text 5");
  // The file lost records meanwhile: the first record again.
  writeBlocks("BAUSTEIN.TBS", 4);
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, ""));
  EXPECT_EQ(shownBlock(), "B3|Text 3");
}

// The fault lets 40 more bytes through, so the 78-byte record breaks off in the middle. The file
// must be back at 4 * 78 bytes afterwards and the header must not count the new record.
TEST_F(RecordScreenTest, AFullDiskCountsNoNewRecord) {
  writeBlocks("BAUSTEIN.TBS", 4);
  rig.faults.setFullAfter(40);
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F4>ab<Enter>cd<Enter>j<Enter>"));
  rig.faults.setFullAfter(std::nullopt);
  EXPECT_EQ(messageLine(), messageText(msg::DISK_FULL));
  EXPECT_EQ(screen.file.lastRecord, 4);
  EXPECT_EQ(screen.file.currentRecord, 4);
  EXPECT_EQ(screen.recordShown, 0);
  EXPECT_EQ(dir.read("BAUSTEIN.TBS").size(), 4u * 78);
  EXPECT_EQ(record("BAUSTEIN.TBS", 1), header(4, 78));
  // The screen goes on with the file opened again.
  EXPECT_TRUE(run(RecordKind::TEXT_BLOCK, "<F4>ab<Enter>cd<Enter>j<Enter><Esc>"));
  EXPECT_EQ(record("BAUSTEIN.TBS", 5), block("ab", "cd"));
  EXPECT_EQ(record("BAUSTEIN.TBS", 1), header(5, 78));
}

// Deleting touches two places, the gap and the header, and a stop between them must not show in
// the file. Room for 200 bytes is more than the moved record and the header need, 2 * 78 = 156,
// and the delete is still expected to fail: it writes more than these two records.
TEST_F(RecordScreenTest, ADeleteThatFailsLosesNoRecord) {
  // The disk takes the moved record but not the header, or nothing at all: the
  // delete is reported as failed and the file is exactly as it was.
  for (const long room : {0L, 78L, 200L}) {
    writeBlocks("BAUSTEIN.TBS", 9);
    const std::string before = dir.read("BAUSTEIN.TBS");
    rig.faults.setFullAfter(room);
    EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F10>#3<Enter><F6>j<Enter>")) << room;
    rig.faults.setFullAfter(std::nullopt);
    EXPECT_EQ(messageLine(), messageText(msg::DISK_FULL)) << room;
    EXPECT_EQ(dir.read("BAUSTEIN.TBS"), before) << room;
    EXPECT_EQ(screen.file.lastRecord, 9) << room;
    EXPECT_EQ(screen.file.currentRecord, 5) << room;
    EXPECT_EQ(screen.recordShown, 1) << room;
    EXPECT_EQ(shownBlock(), "B5|Text 5") << room;
    // Closes the file left open by the interrupted visit before the next round rewrites it from
    // outside.
    screen.file.closeReadOnly();
  }
  // With room on the disk the same delete goes through.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F10><C-End>#3<Enter><F6>j<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::RECORD_DELETED));
  EXPECT_EQ(record("BAUSTEIN.TBS", 1), header(8, 78));
  EXPECT_EQ(record("BAUSTEIN.TBS", 5), block("B9", "Text 9"));
}

// Every change of the screen failed at each of its steps in turn: the failure
// is reported (never the success message), the file is as it was, and the same
// change tried again in the same visit is saved.
TEST_F(RecordScreenTest, EveryFailedStepOfAChangeIsReportedAndTheNextTrySucceeds) {
  struct Change {
    const char* keys;
    int saved;  // the success message
  };
  for (const Change& c : {Change{"<F4>ab<Enter>cd<Enter>j<Enter>", msg::RECORD_SAVED},
                          Change{"<F9><F8>xy<Enter><Enter>j<Enter>", msg::CHANGED_RECORD_SAVED},
                          Change{"<F9><F6>j<Enter>", msg::RECORD_DELETED},
                          Change{"<F3>s<Enter>t<Enter>j<Enter>", msg::STANDARD_VALUES_SAVED}}) {
    // The number of disk steps in a change is not known beforehand. The loop raises n until the
    // fault lies behind the last step and the first try succeeds; the limit of 30 keeps it from
    // running on if that never happens.
    for (long n = 0;; ++n) {
      writeBlocks("BAUSTEIN.TBS", 6);
      const std::string before = dir.read("BAUSTEIN.TBS");
      press(c.keys);
      std::string failedWith;
      std::string afterFailure;
      // Runs when the first try has used up its keys, with the screen still open. Message and file
      // are captured before the fault is lifted and the same keys are queued again, so the second
      // try belongs to the same visit. The test relies on the hook running once per setting;
      // otherwise it would go on feeding keys and overwrite what it captured.
      host.whenKeysRunOut = [&] {
        failedWith = messageLine();
        afterFailure = dir.read("BAUSTEIN.TBS");
        rig.faults.failStep(std::nullopt);
        press(c.keys);
      };
      // Counting restarts after the file has been prepared, so that step n is counted from the
      // start of this visit.
      rig.faults.resetSteps();
      // A full disk: its message waits for no key, so the keys of the next try
      // are the screen's.
      rig.faults.failStep(n, dos::DISK_FULL);
      EXPECT_FALSE(returns([&] { screen.maintainRecords(RecordKind::TEXT_BLOCK); })) << c.keys << " " << n;
      rig.faults.failStep(std::nullopt);
      host.whenKeysRunOut = nullptr;
      screen.file.closeReadOnly();
      // Forgets file name and position, so that each round begins with the standard file at its
      // first record. The F9 in some key strings then leads to the same record in each round.
      current = CurrentRecordFiles{};
      if (failedWith == messageText(c.saved)) break;  // step n was past the change's last
      EXPECT_EQ(failedWith, messageText(msg::DISK_FULL)) << c.keys << " " << n;
      EXPECT_EQ(afterFailure, before) << c.keys << " " << n;
      // A journal file left behind would mean that the failed change was not fully undone.
      EXPECT_FALSE(std::filesystem::exists(dir.path / ".zpa-BAUSTEIN.TBS.jnl")) << c.keys << " " << n;
      EXPECT_EQ(messageLine(), messageText(c.saved))
          << c.keys << " " << n << ": the try after " << failedWith;
      ASSERT_LT(n, 30) << c.keys;
    }
  }
}

// Three tries in one visit, chained through the hook: the refused append, a good append, and a
// change to the record just appended. Each stage queues the keys for the next, so the screen is
// not reopened in between.
TEST_F(RecordScreenTest, AFailedWriteOnAWriteProtectedDiskPassesWithTheProtection) {
  // Refused while the disk is protected; once it is writable again, the next
  // append and change in the same visit are written.
  writeBlocks("BAUSTEIN.TBS", 4);
  rig.faults.setWriteProtected(true);
  press("<F4>ab<Enter>cd<Enter>j<Enter>");
  host.whenKeysRunOut = [this] {
    EXPECT_EQ(messageLine(), messageText(msg::WRITE_PROTECTED));
    rig.faults.setWriteProtected(false);
    press("<F4>ef<Enter>gh<Enter>j<Enter>");
    // Set from inside the running hook, so that it takes effect the next time the keys run out.
    host.whenKeysRunOut = [this] {
      EXPECT_EQ(messageLine(), messageText(msg::RECORD_SAVED));
      press("<F8>xy<Enter><Enter>j<Enter>");
    };
  };
  EXPECT_FALSE(returns([&] { screen.maintainRecords(RecordKind::TEXT_BLOCK); }));
  EXPECT_EQ(messageLine(), messageText(msg::CHANGED_RECORD_SAVED));
  EXPECT_EQ(record("BAUSTEIN.TBS", 1), header(5, 78));
  // The failed "ab" has left nothing, "ef" became record 5, and the change then typed "xy" over
  // its name. The text "gh" was only confirmed.
  EXPECT_EQ(record("BAUSTEIN.TBS", 5), block("xy", "gh"));
}

// The typed text must give way to the stored record, and the message of the failure must survive
// the new display. Record 4 is the last one, so showing it again could otherwise put the end
// message in its place.
TEST_F(RecordScreenTest, AChangeThatFailsSaysSoAndShowsTheRecordAsStored) {
  writeBlocks("BAUSTEIN.TBS", 4);
  rig.faults.setWriteProtected(true);
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9><F8>xy<Enter><Enter>j<Enter>"));
  rig.faults.setWriteProtected(false);
  EXPECT_EQ(messageLine(), messageText(msg::WRITE_PROTECTED));  // not "Dies ist der letzte Datensatz."
  EXPECT_EQ(shownBlock(), "B4|Text 4");
  EXPECT_EQ(screen.recordShown, 1);
}

TEST_F(RecordScreenTest, AFailedAppendToALongNamedFileReopensItSafely) {
  // A hand-made configuration may name a file longer than 8.3.
  rig.configuration.standardTextBlockFile = "TEXTBAUSTEINE-1990.TBS";
  writeBlocks("TEXTBAUSTEINE-1990.TBS", 4);
  // Two different reasons for a failed append, write protection and a disk with room for 10 bytes.
  // After either one the file has to be open again under its full name, not a shortened one.
  for (const auto& fault : std::vector<std::function<void(DiskFaults&)>>{
           [](DiskFaults& d) { d.setWriteProtected(true); }, [](DiskFaults& d) { d.setFullAfter(10); }}) {
    fault(rig.faults);
    EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F4>ab<Enter>cd<Enter>j<Enter>"));
    rig.faults.setWriteProtected(false);
    rig.faults.setFullAfter(std::nullopt);
    EXPECT_EQ(screen.file.name(), "TEXTBAUSTEINE-1990.TBS");
    EXPECT_TRUE(screen.file.isOpen());
    EXPECT_EQ(screen.file.lastRecord, 4);
    // The name is cut at the frame: columns 66 to 78.
    EXPECT_EQ(text(2, 66, 78), "TEXTBAUSTEINE");
    EXPECT_EQ(text(2, 79, 80), " ║");
    screen.file.closeReadOnly();
  }
}

TEST_F(RecordScreenTest, ARecordFileThatIsNoFileOrALinkOutIsNeverWritten) {
  // Lies beside the test directory, with that directory's name in its own, so that it does not
  // collide with a file of another test directory.
  const std::filesystem::path outside =
      dir.path.parent_path() / (dir.path.filename().string() + "-fremd.tbs");
  std::ofstream(outside) << "fremd";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Case> cases = {
      {"link out", [&] { std::filesystem::create_symlink(outside, dir.path / "BAUSTEIN.TBS"); }},
      {"dangling link",
       [&] { std::filesystem::create_symlink(dir.path.string() + "-neu.tbs", dir.path / "BAUSTEIN.TBS"); }},
      {"link to /dev/null", [&] { std::filesystem::create_symlink("/dev/null", dir.path / "BAUSTEIN.TBS"); }},
      {"FIFO", [&] { ASSERT_EQ(::mkfifo((dir.path / "BAUSTEIN.TBS").c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    c.make();
    // Opening a FIFO can wait without end for the other side, so the visit runs in its own thread
    // and is watched with a time limit. This turns a hang into a failed check instead of a test
    // run that never finishes.
    auto visit = std::async(std::launch::async, [&] {
      return run(RecordKind::TEXT_BLOCK, "<F4>ab<Enter>cd<Enter>j<Enter><Esc>");
    });
    if (visit.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
      // Opening the FIFO for reading and writing supplies both ends, which releases a thread
      // waiting in open. The short pause keeps the ends there until that thread has got through;
      // only then can the wait below return.
      const int fd = ::open((dir.path / "BAUSTEIN.TBS").c_str(), O_RDWR | O_NONBLOCK);
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ::close(fd);
      visit.wait();
      ADD_FAILURE() << c.what << ": the screen hung";
    }
    EXPECT_TRUE(visit.get()) << c.what;
    EXPECT_FALSE(screen.file.isOpen()) << c.what;
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "fremd") << c.what;
    // The dangling link points to this name. Opening through the link with permission to create
    // would have made the file.
    EXPECT_FALSE(std::filesystem::exists(dir.path.string() + "-neu.tbs")) << c.what;
    // Removes the link or FIFO itself, not what a link points to, and so frees the name for the
    // next case.
    std::filesystem::remove(dir.path / "BAUSTEIN.TBS");
  }
  std::filesystem::remove(outside);
}

// The article file is set to the program's own configuration file. The keys try both a new record
// and the standard values, and the file must stay closed and keep each byte.
TEST_F(RecordScreenTest, TheProgramsOwnFilesAreNeverTakenForRecords) {
  const std::string config = "KUNDEN.ADR\r\nCONFIG.ZPA\r\nBAUSTEIN.TBS\r\n .19 \r\n 0 \r\n 1 \r\n\x1A";
  dir.write("CONFIG.ZPA", config);
  rig.configuration.standardArticleFile = "CONFIG.ZPA";
  EXPECT_TRUE(run(RecordKind::ARTICLE,
                  "<F4>99999<Enter>Testartikel<Enter><Enter>1.5<Enter><Enter>Lieferant<Enter>"
                  "<Enter><Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
                  "<F3>x<Enter><Esc><Esc>"));
  EXPECT_FALSE(screen.file.isOpen());
  EXPECT_EQ(dir.read("CONFIG.ZPA"), config);
}

TEST_F(RecordScreenTest, AnUnreadableFileIsNotReportedAsWriteProtected) {
  writeBlocks("BAUSTEIN.TBS", 4);
  std::filesystem::permissions(dir.path / "BAUSTEIN.TBS", std::filesystem::perms::none);
  // Returns the result as well as checking it. In the forked child, failed checks are recorded
  // only in the child's memory, so the return value is what reaches the parent, as the exit
  // status.
  const auto check = [this] {
    EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, ""));
    EXPECT_NE(messageLine(), messageText(msg::WRITE_PROTECTED));
    EXPECT_FALSE(screen.file.isOpen());
    return messageLine() != messageText(msg::WRITE_PROTECTED) && !screen.file.isOpen();
  };
  if (::geteuid() != 0) {
    check();
  } else {
    // Root reads every file: the screen runs as an ordinary user in a child.
    std::filesystem::permissions(dir.path, std::filesystem::perms::all);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The group is changed first, because the right to do so is gone once the user has been
    // changed. Leaving through _exit skips destructors and exit handlers, so the child does not
    // clean up the fixture that the parent still uses.
    if (child == 0) ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && check() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended by itself, so that is tested first; a
    // child killed by a signal also fails the check.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // Gives the access rights back after both ways through the test.
  std::filesystem::permissions(dir.path / "BAUSTEIN.TBS", std::filesystem::perms::owner_all);
}

TEST_F(RecordScreenTest, AMissingFileThatCannotBeMadeWholeIsNotLeftHalfMade) {
  // The header fits on the disk, the standard record does not.
  struct Case {
    bool existed;  // an empty file was there before
  };
  // A file that was missing must be missing again after the failure, and one that existed empty
  // must still be there and empty.
  for (const Case c : {Case{false}, Case{true}}) {
    std::filesystem::remove(dir.path / "KUNDEN.ADR");
    if (c.existed) dir.write("KUNDEN.ADR", "");
    // 300 bytes take the 256-byte header and 44 bytes of the standard record, so the failure comes
    // in the middle of the second record.
    rig.faults.setFullAfter(300);
    EXPECT_FALSE(run(RecordKind::ADDRESS, "")) << c.existed;
    rig.faults.setFullAfter(std::nullopt);
    EXPECT_EQ(messageLine(), messageText(msg::DISK_FULL)) << c.existed;
    EXPECT_FALSE(screen.file.isOpen()) << c.existed;
    EXPECT_EQ(std::filesystem::exists(dir.path / "KUNDEN.ADR"), c.existed);
    if (c.existed) {
      EXPECT_EQ(dir.read("KUNDEN.ADR"), "");
    }
    // With room again the file is made whole when the screen is opened.
    EXPECT_FALSE(run(RecordKind::ADDRESS, "<F4>Herrn<Enter>")) << c.existed;
    EXPECT_EQ(text(5, 28, 37), "Herrn     ") << c.existed;
    EXPECT_EQ(dir.read("KUNDEN.ADR"), header(2, 256) + std::string(256, ' ')) << c.existed;
  }
}

// End and PgDn jump towards the last field but stop at the first one not marked complete. The
// marks belong to the entry form and outlast an entry, which is why a stored, complete address can
// still be stopped at field 2.
TEST_F(RecordScreenTest, ChangeAndStandardValuesKeepTheFlagsOfTheLastEntry) {
  // Esc in the first field of a new record leaves fields 2 to 12 incomplete;
  // changing a record or the standard values goes on from those flags.
  dir.write("KUNDEN.ADR", header(3, 256) + address({}) +
                              address({"Frau", "Anna", "Berg", "", "Weg 1", "D", "4711", "Ort"}));
  // After the abandoned entry nothing is shown and F8 would refuse. F9 first brings a stored
  // record back to the form.
  EXPECT_FALSE(run(RecordKind::ADDRESS, "<F4><Esc><F9><F8><End>"));
  EXPECT_EQ(messageLine(), messageText(msg::FIELD_NOT_COMPLETE));
  EXPECT_EQ(rig.mask.currentField, 2);
  EXPECT_FALSE(run(RecordKind::ADDRESS, "<F4><Esc><F3><PgDn>"));
  EXPECT_EQ(messageLine(), messageText(msg::FIELD_NOT_COMPLETE));
  EXPECT_EQ(rig.mask.currentField, 2);
  EXPECT_EQ(record("KUNDEN.ADR", 2, 256), address({}));  // nothing saved
  // Fields passed with their checks count as complete.
  std::string keys = "<F8>";
  // Eleven times Enter leads from field 1 to field 12 and passes the check of each field on the
  // way; eleven times Up leads back to field 1. End then reaches field 12 without being stopped.
  for (int i = 0; i < 11; ++i) keys += "<Enter>";
  for (int i = 0; i < 11; ++i) keys += "<Up>";
  EXPECT_FALSE(run(RecordKind::ADDRESS, keys + "<End>"));
  EXPECT_EQ(rig.mask.currentField, 12);
}

// The record number must stay within 32767, so a full file refuses F4 at once, before the user has
// filled in a form that could not be saved. The file itself holds only three records; the header
// value alone decides.
TEST_F(RecordScreenTest, AFileOf32767RecordsTakesNoNewOneBeforeAnythingIsTyped) {
  dir.write("BAUSTEIN.TBS", header(32767, 78) + block("", "") + block("A", "a"));
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F4>"));
  EXPECT_EQ(messageLine(), messageText(msg::NO_ROOM_FOR_FILE));
  EXPECT_EQ(text(24, 1, 14), " F 9  vorwärts");  // still the legend, no form to fill
  EXPECT_EQ(record("BAUSTEIN.TBS", 1), header(32767, 78));

  // The number of a new record in a big file is blanked whole when the entry is left.
  dir.write("BAUSTEIN.TBS", header(12345, 78) + block("", "x"));
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F4>"));
  // The new record would be 12346, and the number shown is two less. All seven columns must be
  // blank after Esc, or digits of a long number would stay behind.
  EXPECT_EQ(text(14, 70, 76), " 12344 ");
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F4><Esc>"));
  EXPECT_EQ(text(14, 70, 76), "       ");
}

TEST_F(RecordScreenTest, AWriteProtectedDiskIsReportedAndChangesNothing) {
  writeBlocks("BAUSTEIN.TBS", 4);
  const std::string before = dir.read("BAUSTEIN.TBS");
  rig.faults.setWriteProtected(true);
  // New record, change, delete and standard values are tried one after another on the same
  // protected disk. None of them may move the count of records.
  for (const char* keys : {"<F4>ab<Enter>cd<Enter>j<Enter>", "<F8><Enter><Enter>j<Enter>", "<F6>j<Enter>",
                           "<F3>a<Enter>b<Enter><Enter>"}) {
    EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, keys)) << keys;
    EXPECT_EQ(messageLine(), messageText(msg::WRITE_PROTECTED)) << keys;
    EXPECT_EQ(screen.file.lastRecord, 4) << keys;
  }
  // Leaves the screen while the disk is still protected, so closing the file has to succeed too.
  EXPECT_TRUE(run(RecordKind::TEXT_BLOCK, "<Esc>"));
  rig.faults.setWriteProtected(false);
  EXPECT_EQ(dir.read("BAUSTEIN.TBS"), before);
}

TEST_F(RecordScreenTest, AMissingFileIsMadeAnEmptyRecordFile) {
  EXPECT_FALSE(run(RecordKind::ADDRESS, ""));
  EXPECT_EQ(messageLine(), messageText(msg::FILE_EMPTY));
  // A new file consists of the header with value 2 and a blank standard record. The article file
  // is built the same way, hence 2 * 256 = 512 bytes below.
  EXPECT_EQ(dir.read("KUNDEN.ADR"), header(2, 256) + std::string(256, ' '));
  EXPECT_FALSE(run(RecordKind::ARTICLE, ""));
  EXPECT_EQ(dir.read("ARTIKEL.ART").size(), 512u);
  EXPECT_EQ(text(2, 66, 78), "ARTIKEL.ART  ");
}

// In pick mode the call returns by itself after drawing, so run gives true without any key. The
// file stays open for the caller, and the test closes it at the end.
TEST_F(RecordScreenTest, PickModeDrawsTheSelectionWindowAndReturnsWithTheFileOpen) {
  std::string article =
      padTo("4711", 8) + padTo("Tesafilm", 38) + padTo(cp437("Büro"), 13) + padTo("12.50", 8);
  // The four fields fill only 8 + 38 + 13 + 8 = 67 bytes; the rest of the 256-byte record is
  // blank.
  article.resize(256, ' ');
  dir.write("ARTIKEL.ART", header(3, 256) + std::string(256, ' ') + article);
  screen.pickMode = 1;
  EXPECT_TRUE(run(RecordKind::ARTICLE_PICK, ""));
  EXPECT_TRUE(screen.file.isOpen());
  EXPECT_EQ(text(14, 7, 41), "  A r t i k e l  -  A u s w a h l  ");
  EXPECT_EQ(text(14, 47, 78), "║   Artikeldatei : ARTIKEL.ART  ");
  EXPECT_EQ(text(18, 11, 18), "4711    ");
  EXPECT_EQ(trimmed(text(18, 20, 57)), "Tesafilm");
  EXPECT_EQ(text(18, 60, 67), "12.50   ");
  EXPECT_EQ(messageLine(), messageText(msg::LAST_RECORD));
  EXPECT_EQ(trimmed(text(24, 1, 80)), " F 9  vorwärts   F 7  rückwärts  F 5  Datei");
  EXPECT_EQ(trimmed(text(25, 1, 80)), " F10  suchen" + std::string(56, ' ') + "<ESC> Ende");
  EXPECT_EQ(rig.mask.fieldCount, 3);
  EXPECT_EQ(screen.file.close(), dos::OK);
}

// Without a file the screen must stay usable: stepping does nothing harmful, changing reports that
// there is no record, and Esc still leaves. No file may have been made along the way.
TEST_F(RecordScreenTest, AFileThatCannotBeOpenedIsReportedAndTheScreenGoesOn) {
  rig.faults.setWriteProtected(true);  // the missing file cannot be made
  EXPECT_FALSE(run(RecordKind::ADDRESS, ""));
  EXPECT_EQ(messageLine(), messageText(msg::WRITE_PROTECTED));
  EXPECT_FALSE(screen.file.isOpen());
  EXPECT_FALSE(run(RecordKind::ADDRESS, "<F9><F8>"));
  EXPECT_EQ(messageLine(), messageText(msg::NO_RECORD));
  EXPECT_TRUE(run(RecordKind::ADDRESS, "<F9><Esc>"));
  EXPECT_FALSE(std::filesystem::exists(dir.path / "KUNDEN.ADR"));
}

// Random walks over the screen's keys, fixed seeds: whatever the user does, the
// program comes back, and the header on the disk always counts the records the
// screen counts, with every counted record present in the file.
TEST_F(RecordScreenTest, RandomKeysKeepTheFileConsistent) {
  const std::vector<Key> keys =
      parseKeys("<F3><F4><F5><F6><F7><F8><F9><F10><Enter><Esc><End><PgDn><Up>jnab#1<C-End>");
  for (unsigned seed = 1; seed <= 12; ++seed) {
    writeBlocks("BAUSTEIN.TBS", 6);
    std::mt19937 random(seed);
    // The generator's sequence is fixed by the C++ standard and the key is chosen by plain
    // remainder, so a seed gives the same walk with any standard library.
    for (int i = 0; i < 300; ++i) host.keys.push_back(keys[random() % keys.size()]);
    // An Esc in the walk may leave the screen before the keys are used up. The screen is then
    // entered again with the rest, and the file is checked after each visit.
    while (!host.keys.empty()) {
      returns([&] { screen.maintainRecords(RecordKind::TEXT_BLOCK); });
      // The walk can reach the file menu, so the file is read under the name the screen has open,
      // not under the standard name.
      const std::string bytes = dir.read(screen.file.name());
      ASSERT_GE(bytes.size(), 156u) << seed;
      const int last = headerValue(bytes.substr(0, 77));
      EXPECT_EQ(last, screen.file.lastRecord) << seed;
      EXPECT_GE(last, 2) << seed;
      // The file may be longer than the header says, because deleting does not shorten it, but it
      // must never be shorter.
      EXPECT_GE(bytes.size(), static_cast<std::size_t>(last) * 78) << seed;
    }
    screen.file.closeReadOnly();
    current = CurrentRecordFiles{};
  }
}

// Adds a standard file with data in records 3 to 5. The menu opened by F5 starts on Wechseln;
// Right leads to Anlegen, and Left goes round the end to Löschen.
class DataFileMenuTest : public RecordScreenTest {
 protected:
  void SetUp() override {
    RecordScreenTest::SetUp();
    writeBlocks("BAUSTEIN.TBS", 5);
  }
};

TEST_F(DataFileMenuTest, ChangeMakesAnotherFileTheCurrentOne) {
  writeBlocks("LAGER.TBS", 3);
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9><F5>"));
  EXPECT_EQ(text(23, 1, 37), "Datei    : Wechseln  Anlegen  Löschen");
  // The name is typed without an extension; the screen adds the one that belongs to the record
  // kind. LAGER.TBS has a single data record, so the message for the last record appears at once.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9><F5><Enter>LAGER<Enter>"));
  EXPECT_EQ(shownBlock(), "B3|Text 3");
  EXPECT_EQ(messageLine(), messageText(msg::LAST_RECORD));
  EXPECT_EQ(text(2, 66, 78), "LAGER.TBS    ");
  // The new name is current as soon as the file has been changed, not only after Esc. The position
  // follows when the screen is left.
  EXPECT_EQ(current.fileName(RecordKind::TEXT_BLOCK), "LAGER.TBS");
  EXPECT_EQ(text(24, 1, 14), " F 9  vorwärts");  // the legend is back
  EXPECT_TRUE(run(RecordKind::TEXT_BLOCK, "<Esc>"));
  EXPECT_EQ(current.fileName(RecordKind::TEXT_BLOCK), "LAGER.TBS");
  EXPECT_EQ(current.position(RecordKind::TEXT_BLOCK), 3);
}

TEST_F(DataFileMenuTest, EscAndMissingFilesChangeNothing) {
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9><F5><Enter>FEHLT<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::FILE_NOT_FOUND));
  EXPECT_EQ(text(25, 1, 10), "Dateiname:");  // asked again
  // The first Esc leaves the question for the name and the second leaves the menu. The screen is
  // then back at record 4 of the file that was open all along.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9><F5><Enter>FEHLT<Enter><Esc><Esc>"));
  EXPECT_EQ(shownBlock(), "B4|Text 4");
  EXPECT_EQ(screen.file.name(), "BAUSTEIN.TBS");
  EXPECT_EQ(text(24, 1, 14), " F 9  vorwärts");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "FEHLT.TBS"));
}

TEST_F(DataFileMenuTest, CreateEmptiesAnExistingFileAfterTheQuestion) {
  writeBlocks("ALT.TBS", 6);
  // The answer n keeps all six records and leads back to the question for the name.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F5><Right><Enter>ALT<Enter>n<Enter>"));
  EXPECT_EQ(dir.read("ALT.TBS").size(), 6u * 78);
  EXPECT_EQ(text(25, 1, 10), "Dateiname:");

  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F5><Right><Enter>ALT<Enter>j<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::FILE_CREATED));
  EXPECT_EQ(dir.read("ALT.TBS"), header(2, 78) + std::string(78, ' '));
  EXPECT_EQ(current.fileName(RecordKind::TEXT_BLOCK), "ALT.TBS");
  EXPECT_EQ(shownBlock(), "|");
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F9>"));
  EXPECT_EQ(messageLine(), messageText(msg::FILE_EMPTY));

  // NEU.TBS does not exist yet, so no question comes and no answer is among the keys.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F5><Right><Enter>NEU<Enter>"));
  EXPECT_EQ(dir.read("NEU.TBS"), header(2, 78) + std::string(78, ' '));
}

// The keys contain the answer j, so a wrongly asked question would be confirmed and the file would
// lose its records. The unchanged bytes show that it did not come to that.
TEST_F(DataFileMenuTest, ADirectoryThatCannotBeReadNeverLetsCreateReplaceAFile) {
  // Whether ALT.TBS is there cannot be told: nothing is made, nothing asked.
  writeBlocks("ALT.TBS", 6);
  const std::string before = dir.read("ALT.TBS");
  rig.faults.failDirectoryReads(dos::DEVICE_IO_ERROR);
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F5><Right><Enter>ALT<Enter>j<Enter>"));
  rig.faults.failDirectoryReads(std::nullopt);
  EXPECT_EQ(dir.read("ALT.TBS"), before);
  EXPECT_EQ(current.fileName(RecordKind::TEXT_BLOCK), "BAUSTEIN.TBS");
}

TEST_F(DataFileMenuTest, ACreateThatFailsKeepsTheOpenFile) {
  // The disk takes the header but not the standard record. A new file goes
  // again, an overwritten one keeps every byte; the open file stays the current one.
  writeBlocks("ALT.TBS", 6);
  const std::string old = dir.read("ALT.TBS");
  struct Case {
    const char* keys;
    const char* name;
    bool kept;
  };
  for (const Case& c : {Case{"<F9><F5><Right><Enter>VOLL<Enter>", "VOLL.TBS", false},
                        Case{"<F9><F5><Right><Enter>ALT<Enter>j<Enter>", "ALT.TBS", true}}) {
    // 100 bytes take the 78-byte header and 22 bytes of the standard record. The failure therefore
    // comes after the new file has been begun.
    rig.faults.setFullAfter(100);
    EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, c.keys)) << c.name;
    rig.faults.setFullAfter(std::nullopt);
    EXPECT_EQ(messageLine(), messageText(msg::DISK_FULL)) << c.name;
    EXPECT_EQ(text(25, 1, 10), "Dateiname:") << c.name;  // asked again
    EXPECT_EQ(std::filesystem::exists(dir.path / c.name), c.kept) << c.name;
    if (c.kept) {
      EXPECT_EQ(dir.read(c.name), old) << c.name;
    }
    EXPECT_EQ(screen.file.name(), "BAUSTEIN.TBS") << c.name;
    EXPECT_TRUE(screen.file.isOpen()) << c.name;
    EXPECT_EQ(shownBlock(), "B4|Text 4") << c.name;
    EXPECT_EQ(text(2, 66, 78), "BAUSTEIN.TBS ") << c.name;
  }
  rig.faults.setFullAfter(100);
  // After the failure two Esc lead back to record 4 and F9 steps to 5. The stored position 5 shows
  // that the old file can still be read, not just that its name is still displayed.
  EXPECT_TRUE(run(RecordKind::TEXT_BLOCK, "<F9><F5><Right><Enter>VOLL<Enter><Esc><Esc><F9><Esc>"));
  rig.faults.setFullAfter(std::nullopt);
  EXPECT_EQ(current.fileName(RecordKind::TEXT_BLOCK), "BAUSTEIN.TBS");
  EXPECT_EQ(current.position(RecordKind::TEXT_BLOCK), 5);
  EXPECT_FALSE(std::filesystem::exists(dir.path / "VOLL.TBS"));
}

TEST_F(DataFileMenuTest, EveryFailedStepOfCreatingOverAFileKeepsTheOldOne) {
  writeBlocks("ALT.TBS", 6);
  const std::string old = dir.read("ALT.TBS");
  // As with the record changes, n rises until the fault lies behind the last disk step and the
  // file is created.
  for (long n = 0;; ++n) {
    rig.faults.resetSteps();
    rig.faults.failStep(n);
    EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F5><Right><Enter>ALT<Enter>j<Enter>"));
    rig.faults.failStep(std::nullopt);
    screen.file.closeReadOnly();
    if (messageLine() == messageText(msg::FILE_CREATED)) {
      EXPECT_EQ(dir.read("ALT.TBS"), header(2, 78) + std::string(78, ' '));
      break;
    }
    EXPECT_EQ(text(25, 1, 10), "Dateiname:") << n;  // asked again
    const std::string now = dir.read("ALT.TBS");
    // Only the sync after the new file took the old one's place may leave the new one.
    EXPECT_TRUE(now == old || now == header(2, 78) + std::string(78, ' ')) << n;
    // The four entries are the two page images, BAUSTEIN.TBS and ALT.TBS. A fifth would be a
    // temporary file left over from the failed try.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 4) << n;  // no temporary
    ASSERT_LT(n, 30);
  }
}

// Emptying the file that is open would pull the records from under the screen, so it is refused
// even though the question has been answered with j.
TEST_F(DataFileMenuTest, CreateRefusesTheOpenFile) {
  const std::string before = dir.read("BAUSTEIN.TBS");
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F5><Right><Enter>BAUSTEIN<Enter>j<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::UNKNOWN_ERROR));
  EXPECT_EQ(text(25, 1, 10), "Dateiname:");
  EXPECT_EQ(dir.read("BAUSTEIN.TBS"), before);
}

TEST_F(DataFileMenuTest, DeleteGuardsTheStandardAndTheOpenFile) {
  writeBlocks("ALT.TBS", 3);
  // Makes ALT.TBS the open file, so that BAUSTEIN.TBS is protected only by being the standard file
  // and ALT.TBS only by being open.
  current.fileName(RecordKind::TEXT_BLOCK) = "ALT.TBS";
  // The standard file is refused straight after its name, without a question. The open file is
  // refused only after the question has been answered, hence the j in the next run.
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F5><Left><Enter>BAUSTEIN<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::STANDARD_FILE));
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F5><Left><Enter>ALT<Enter>j<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::MAY_NOT_DELETE));
  EXPECT_TRUE(std::filesystem::exists(dir.path / "ALT.TBS"));

  // A standard name in small letters is guarded too: the disk does not tell them apart.
  rig.configuration.standardTextBlockFile = "baustein.tbs";
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F5><Left><Enter>BAUSTEIN<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::STANDARD_FILE));

  // WEG.TBS is neither the standard nor the open file, so it is deleted, and ALT.TBS stays open.
  writeBlocks("WEG.TBS", 3);
  EXPECT_FALSE(run(RecordKind::TEXT_BLOCK, "<F5><Left><Enter>WEG<Enter>j<Enter>"));
  EXPECT_EQ(messageLine(), messageText(msg::FILE_DELETED));
  EXPECT_FALSE(std::filesystem::exists(dir.path / "WEG.TBS"));
  EXPECT_EQ(screen.file.name(), "ALT.TBS");
}

}  // namespace
}  // namespace zpa::test
