/*
 * Checks the record files byte by byte on real files in a temporary directory: layouts, header,
 * fields, appending, deleting and the rules for opening, then what remains when a change fails or
 * the process is killed. The usual path is open(), readHeader(), perhaps readRecord() or
 * setField(), one change and a close, after which the raw bytes are compared. Record 1 is the
 * header with the number of the last record, record 2 holds the standard values, and data begins
 * at record 3. readHeader() brings that number into lastRecord, from which append() and
 * deleteRecord() work, so it has to come before them unless a test sets lastRecord itself. The
 * disk runs through DiskFaults, which lets a test make it full, write-protected or failing at a
 * chosen step.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "TestHost.h"
#include "base/Configuration.h"
#include "platform/Disk.h"
#include "platform/DiskFaults.h"
#include "platform/DosError.h"
#include "records/RecordFile.h"

namespace zpa {
namespace {

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

// The header record as the program writes it: text, then blanks to the length.
std::string headerRecord(std::string_view text, std::size_t length = 256) {
  std::string r(text);
  r.resize(length, ' ');
  return r;
}

// Cuts as well as fills, since resize() works both ways.
std::string padded(std::string text, std::size_t length) {
  text.resize(length, ' ');
  return text;
}

// A text-block record: name and text blank-filled, byte 77 blank.
std::string block(std::string_view name, std::string_view text) {
  std::string r(name);
  // The name must have its full five bytes before the text is added, as the text field begins at
  // byte 5 and runs for 72 bytes to byte 76.
  r.resize(5, ' ');
  r += text;
  r.resize(78, ' ');
  return r;
}

class RecordFileTest : public ::testing::Test {
 protected:
  // The members are complete when this body runs, so the faults are in place before a test opens
  // its first file.
  RecordFileTest() { disk.useFileSystem(faults); }

  // Members are destroyed in reverse order: the file goes before the disk it uses, and the
  // directory goes last.
  test::TempDir dir;
  DiskFaults faults;
  Disk disk{dir.path};
  RecordFile file{disk};

  // A text-block file with header " last" and data records named B3, B4, ...
  void writeBlocks(const std::string& name, int last) {
    // last counts the header and the blank standard record too: 9 gives seven blocks, B3 to B9,
    // and 9 * 78 = 702 bytes, while 2 gives a file without data.
    std::string bytes = headerRecord(headerText(static_cast<std::int16_t>(last)), 78) + block("", "");
    for (int n = 3; n <= last; ++n) bytes += block("B" + std::to_string(n), "Text " + std::to_string(n));
    dir.write(name, bytes);
  }
  std::string recordOf(const std::string& name, int n, std::size_t length = 78) {
    // Records count from 1, so record 5 begins at byte 4 * 78 = 312. This reads the disk and not
    // the open file's memory, which shows what has really been written at that moment.
    return dir.read(name).substr(static_cast<std::size_t>(n - 1) * length, length);
  }
};

TEST_F(RecordFileTest, LayoutsCoverTheRecordsAsStored) {
  struct Case {
    RecordKind kind;
    int length;
    int used;  // bytes the fields cover, from 0
    std::string_view extension;
  };
  for (const Case& c :
       {Case{RecordKind::ADDRESS, 256, 256, ".ADR"}, Case{RecordKind::ARTICLE, 256, 255, ".ART"},
        Case{RecordKind::ARTICLE_PICK, 256, 255, ".ART"}, Case{RecordKind::TEXT_BLOCK, 78, 77, ".TBS"}}) {
    EXPECT_EQ(recordLength(c.kind), c.length);
    EXPECT_EQ(headerViewLength(c.kind), c.length - 1);
    EXPECT_EQ(recordExtension(c.kind), c.extension);
    // Each field has to begin where the one before ended, which rules out gaps and overlaps; the
    // end of the last field is then the number of bytes used.
    int next = 0;
    for (const FieldLayout& f : fieldLayout(c.kind)) {
      EXPECT_EQ(f.offset, next) << static_cast<int>(c.kind);
      next = f.offset + f.width;
    }
    EXPECT_EQ(next, c.used);
  }
}

TEST_F(RecordFileTest, HeaderTextAndValue) {
  // A number that is not negative carries a blank where the minus sign would stand.
  EXPECT_EQ(headerText(2), " 2");
  EXPECT_EQ(headerText(12), " 12");
  EXPECT_EQ(headerText(32767), " 32767");
  EXPECT_EQ(headerText(-3), "-3");
  struct Case {
    std::string text;
    int value;
  };
  // Leading blanks are skipped and reading stops at the first character that does not belong to
  // the number, so " 1 2" gives 1. Halves round away from zero, 2.5 to 3 and -2.5 to -3, text
  // without a number gives 0, and 99999 is held at 32767.
  for (const Case& c : {Case{" 12" + blanks(10), 12}, Case{"12", 12}, Case{"   7x", 7}, Case{"", 0},
                        Case{blanks(255), 0}, Case{"abc", 0}, Case{" 2.5", 3}, Case{" 2.49", 2},
                        Case{"-2.5", -3}, Case{"+4", 4}, Case{" 1 2", 1}, Case{" 99999", 32767}}) {
    EXPECT_EQ(headerValue(c.text), c.value) << "[" << c.text << "]";
  }
}

TEST_F(RecordFileTest, NewAddressAndTextBlockFiles) {
  ASSERT_EQ(file.open(RecordKind::ADDRESS, "NEU.ADR"), dos::OK);
  EXPECT_EQ(file.fileLength(), 0);
  ASSERT_EQ(file.readHeader(), dos::OK);
  EXPECT_EQ(file.lastRecord, 0);  // opening made an empty file without header
  ASSERT_EQ(file.create(), dos::OK);
  // create() writes the header and a blank standard record, hence 2 with no data yet.
  EXPECT_EQ(file.lastRecord, 2);
  EXPECT_EQ(file.currentRecord, 2);
  ASSERT_EQ(file.close(), dos::OK);
  EXPECT_EQ(dir.read("NEU.ADR"), " 2" + blanks(254) + blanks(256));

  ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "NEU.TBS"), dos::OK);
  ASSERT_EQ(file.create(), dos::OK);
  ASSERT_EQ(file.close(), dos::OK);
  EXPECT_EQ(dir.read("NEU.TBS"), " 2" + blanks(76) + blanks(78));
}

TEST_F(RecordFileTest, FieldsAreReadAndWrittenAtTheirPlaces) {
  ASSERT_EQ(file.open(RecordKind::ARTICLE, "A.ART"), dos::OK);
  ASSERT_EQ(file.create(), dos::OK);
  file.clearFields();
  file.setField(ArticleRecord::NUMBER, "4711");
  file.setField(ArticleRecord::DESCRIPTION, std::string(50, 'x'));  // cut to 38
  file.setField(ArticleRecord::UNIT_PRICE, "12.5");
  file.setField(12, "Ende");
  ASSERT_EQ(file.append(), dos::OK);
  ASSERT_EQ(file.close(), dos::OK);

  // Number 8, description 38, an unset field of 13 and price 8 make 67 bytes; the rest is blank up
  // to byte 218, where field 12 begins.
  std::string expected = "4711    " + std::string(38, 'x') + blanks(13) + "12.5    ";
  expected.resize(218, ' ');
  expected += "Ende";
  expected.resize(256, ' ');
  const std::string bytes = dir.read("A.ART");
  ASSERT_EQ(bytes.size(), 3u * 256);
  // append() raised the header from 2 to 3, and the new record is the third, from byte 512.
  EXPECT_EQ(bytes.substr(0, 256), headerRecord(" 3"));
  EXPECT_EQ(bytes.substr(512), expected);

  ASSERT_EQ(file.open(RecordKind::ARTICLE, "A.ART"), dos::OK);
  ASSERT_EQ(file.readHeader(), dos::OK);
  EXPECT_EQ(file.lastRecord, 3);
  ASSERT_EQ(file.readRecord(3), dos::OK);
  ASSERT_EQ(file.fields.size(), 13u);
  EXPECT_EQ(file.fields[0], "4711    ");
  EXPECT_EQ(file.fields[3], "12.5    ");
  EXPECT_EQ(file.fields[12], "Ende" + blanks(33));
  EXPECT_EQ(file.headerView(), expected.substr(0, 255));
}

TEST_F(RecordFileTest, AddressHeaderViewEndsBeforeTheLastByte) {
  std::string record(256, 'a');
  // The odd last byte tells the two apart: the header view stops before it, while the last address
  // field, 31 bytes wide, includes it.
  record[255] = 'Z';
  dir.write("K.ADR", headerRecord(" 3") + blanks(256) + record);
  ASSERT_EQ(file.open(RecordKind::ADDRESS, "K.ADR"), dos::OK);
  ASSERT_EQ(file.readHeader(), dos::OK);
  ASSERT_EQ(file.readRecord(3), dos::OK);
  EXPECT_EQ(file.headerView(), std::string(255, 'a'));
  EXPECT_EQ(file.fields[11], std::string(30, 'a') + "Z");
}

TEST_F(RecordFileTest, BytesPastTheEndOfTheFileReadAsBlanks) {
  // A file cut off after its header (no standard record), and one whose last
  // record is cut short: what is missing reads as blanks, never as zero bytes.
  dir.write("H.ADR", headerRecord(" 2"));
  ASSERT_EQ(file.open(RecordKind::ADDRESS, "H.ADR"), dos::OK);
  ASSERT_EQ(file.readRecord(2), dos::OK);
  for (std::size_t i = 0; i < AddressRecord::FIELDS.size(); ++i)
    EXPECT_EQ(file.fields[i], blanks(static_cast<std::size_t>(AddressRecord::FIELDS[i].width))) << i;
  EXPECT_EQ(file.headerView(), blanks(255));
  file.closeReadOnly();
  // Reading past the end must not lengthen the file.
  EXPECT_EQ(dir.read("H.ADR"), headerRecord(" 2"));

  // The third record has only seven bytes: a complete name and two of the 72 bytes of text, so 70
  // blanks are made up on reading.
  dir.write("T.TBS", headerRecord(" 3", 78) + block("", "") + "B3   Te");
  ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK);
  ASSERT_EQ(file.readRecord(3), dos::OK);
  EXPECT_EQ(file.fields[0], "B3   ");
  EXPECT_EQ(file.fields[1], "Te" + blanks(70));
  file.closeReadOnly();
}

TEST_F(RecordFileTest, RecordsWrittenPastTheEndLeaveNoZeroBytesBefore) {
  // Appending to a file that lacks its standard record (or ends inside a record)
  // fills what lies between with blanks.
  for (const std::string& start : {headerRecord(" 2", 78), headerRecord(" 2", 78) + "Std"}) {
    dir.write("T.TBS", start);
    ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK);
    ASSERT_EQ(file.readHeader(), dos::OK);
    file.clearFields();
    file.setField(TextBlockRecord::NAME, "A");
    ASSERT_EQ(file.append(), dos::OK);
    file.closeReadOnly();
    const std::string bytes = dir.read("T.TBS");
    EXPECT_EQ(bytes.find('\0'), std::string::npos) << start.size();
    // What stood in record 2 is kept and filled up: "Std" gets 75 blanks, and the empty rest gets
    // 78. The new record follows as record 3.
    EXPECT_EQ(bytes.substr(78), padded(start.substr(78), 78) + block("A", ""));
  }
}

TEST_F(RecordFileTest, AppendWritesTheRecordThenTheHeader) {
  writeBlocks("T.TBS", 7);
  ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK);
  // append() numbers the new record lastRecord + 1, so the 7 from the header has to be read first.
  ASSERT_EQ(file.readHeader(), dos::OK);
  EXPECT_EQ(file.lastRecord, 7);
  file.clearFields();
  file.setField(TextBlockRecord::NAME, "MfG");
  file.setField(TextBlockRecord::TEXT, "Mit freundlichen Grüßen");
  ASSERT_EQ(file.append(), dos::OK);
  EXPECT_EQ(file.lastRecord, 8);
  EXPECT_EQ(file.currentRecord, 8);
  // The header is current at once, not only when the file is closed.
  EXPECT_EQ(recordOf("T.TBS", 1), headerRecord(" 8", 78));
  EXPECT_EQ(recordOf("T.TBS", 8), block("MfG", "Mit freundlichen Grüßen"));
  file.closeReadOnly();
}

TEST_F(RecordFileTest, AppendOnAFullDiskCountsNothing) {
  writeBlocks("T.TBS", 4);
  ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK);
  ASSERT_EQ(file.readHeader(), dos::OK);
  file.currentRecord = 4;
  faults.setFullAfter(10);
  EXPECT_EQ(file.append(), dos::DISK_FULL);
  // The counters may move only once the write has succeeded; otherwise the header would later
  // count a record that does not exist.
  EXPECT_EQ(file.lastRecord, 4);
  EXPECT_EQ(file.currentRecord, 4);
  // Still 4 * 78 = 312 bytes: no part of the new record stays behind.
  EXPECT_EQ(dir.read("T.TBS").size(), 4u * 78);
  faults.setFullAfter(std::nullopt);
  file.closeReadOnly();
}

TEST_F(RecordFileTest, AppendRefusesTheRecordAfter32767) {
  writeBlocks("T.TBS", 2);
  ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK);
  // Set by hand in place of a file of that size. 32767 is the largest value of lastRecord's 16-bit
  // type, so one more would not fit; the refusal comes before anything is written.
  file.lastRecord = 32767;
  EXPECT_EQ(file.append(), RecordFile::FILE_TOO_LONG);
  EXPECT_EQ(file.lastRecord, 32767);
  EXPECT_EQ(dir.read("T.TBS").size(), 2u * 78);
  file.closeReadOnly();
}

TEST_F(RecordFileTest, DeleteMovesTheLastRecordIntoTheGap) {
  writeBlocks("T.TBS", 9);
  ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK);
  ASSERT_EQ(file.readHeader(), dos::OK);
  file.currentRecord = 5;
  // The order of the records is not kept: record 9 is copied over record 5, the header goes down
  // to 8 and the file keeps its length.
  ASSERT_EQ(file.deleteRecord(5), dos::OK);
  EXPECT_EQ(file.lastRecord, 8);
  EXPECT_EQ(file.currentRecord, 5);
  EXPECT_EQ(recordOf("T.TBS", 1), headerRecord(" 8", 78));
  EXPECT_EQ(recordOf("T.TBS", 5), block("B9", "Text 9"));
  EXPECT_EQ(recordOf("T.TBS", 9), block("B9", "Text 9"));  // left beyond lastRecord
  EXPECT_EQ(dir.read("T.TBS").size(), 9u * 78);

  ASSERT_EQ(file.deleteRecord(8), dos::OK);  // the last one
  EXPECT_EQ(file.lastRecord, 7);
  // With the last record gone there is nothing to move, and currentRecord goes to the new last
  // one.
  EXPECT_EQ(file.currentRecord, 7);
  EXPECT_EQ(recordOf("T.TBS", 1), headerRecord(" 7", 78));
  // Record 2 holds the standard values and cannot be deleted. Record 8 is now past lastRecord,
  // although its bytes are still in the file.
  EXPECT_EQ(file.deleteRecord(2), dos::BAD_RECORD_NUMBER);
  EXPECT_EQ(file.deleteRecord(8), dos::BAD_RECORD_NUMBER);
  file.closeReadOnly();
}

TEST_F(RecordFileTest, DeletingTheOnlyRecordEmptiesTheFile) {
  writeBlocks("T.TBS", 3);
  ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK);
  ASSERT_EQ(file.readHeader(), dos::OK);
  ASSERT_EQ(file.deleteRecord(3), dos::OK);
  EXPECT_EQ(file.lastRecord, 2);
  // Record 2 as the current one means that there is no data record to show.
  EXPECT_EQ(file.currentRecord, 2);
  EXPECT_EQ(recordOf("T.TBS", 1), headerRecord(" 2", 78));
  file.closeReadOnly();
}

TEST_F(RecordFileTest, DeleteOnAWriteProtectedDiskChangesNothing) {
  writeBlocks("T.TBS", 6);
  const std::string before = dir.read("T.TBS");
  ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK);
  ASSERT_EQ(file.readHeader(), dos::OK);
  faults.setWriteProtected(true);
  EXPECT_EQ(file.deleteRecord(4), dos::WRITE_PROTECTED);
  EXPECT_EQ(file.lastRecord, 6);
  // close() writes the header and so reports the protection, but it must let go of the file all
  // the same.
  EXPECT_EQ(file.close(), dos::WRITE_PROTECTED);
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(dir.read("T.TBS"), before);
}

TEST_F(RecordFileTest, ChangeRewritesInPlaceAndCloseWritesTheHeader) {
  writeBlocks("T.TBS", 4);
  ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK);
  ASSERT_EQ(file.readHeader(), dos::OK);
  // Reading fills both fields, so changing the text alone leaves the name B4 in place when the
  // whole record is written back.
  ASSERT_EQ(file.readRecord(4), dos::OK);
  file.setField(TextBlockRecord::TEXT, "neu");
  ASSERT_EQ(file.writeRecord(4), dos::OK);
  EXPECT_EQ(recordOf("T.TBS", 4), block("B4", "neu"));
  file.lastRecord = 3;  // as if a record had gone; close() puts it down
  ASSERT_EQ(file.close(), dos::OK);
  EXPECT_EQ(recordOf("T.TBS", 1), headerRecord(" 3", 78));
}

TEST_F(RecordFileTest, ReadOnlyCloseLeavesTheHeaderAsItWas) {
  // A header with more than the program writes (a trailing blank missing, text after it).
  std::string header = " 3 xyz";
  header.resize(78, '.');
  dir.write("T.TBS", header + block("", "") + block("A", "a"));
  ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK);
  ASSERT_EQ(file.readHeader(), dos::OK);
  // The number ends at the blank after the 3, so the text behind it does not disturb the count.
  EXPECT_EQ(file.lastRecord, 3);
  // close() would put " 3" and blanks over this header; closeReadOnly() must not write at all.
  file.closeReadOnly();
  EXPECT_EQ(recordOf("T.TBS", 1), header);
}

TEST_F(RecordFileTest, CurrentFilesStartAtTheStandardFiles) {
  Configuration configuration;
  configuration.standardAddressFile = "KUNDEN.ADR";
  configuration.standardArticleFile = "ARTIKEL.ART";
  configuration.standardTextBlockFile = "BAUSTEIN.TBS";
  CurrentRecordFiles current;
  EXPECT_EQ(current.fileName(RecordKind::ADDRESS), "");
  // As long as no name is remembered, the standard file of the configuration steps in.
  EXPECT_EQ(current.resolve(RecordKind::ADDRESS, configuration), "KUNDEN.ADR");
  EXPECT_EQ(current.resolve(RecordKind::ARTICLE_PICK, configuration), "ARTIKEL.ART");
  EXPECT_EQ(current.resolve(RecordKind::TEXT_BLOCK, configuration), "BAUSTEIN.TBS");

  // The name is given without an extension and gets the one of its kind.
  current.rememberFile(RecordKind::ARTICLE_PICK, "LAGER", 7);
  EXPECT_EQ(current.fileName(RecordKind::ARTICLE), "LAGER.ART");  // one entry for both article kinds
  EXPECT_EQ(current.position(RecordKind::ARTICLE), 7);
  EXPECT_EQ(current.resolve(RecordKind::ARTICLE, configuration), "LAGER.ART");
  EXPECT_EQ(current.position(RecordKind::ADDRESS), 0);

  writeBlocks("BAUSTEIN.TBS", 5);
  current.position(RecordKind::TEXT_BLOCK) = 4;
  // This form of open() finds the name through resolve() and also takes over the remembered
  // position, here 4.
  ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, current, configuration), dos::OK);
  EXPECT_EQ(file.name(), "BAUSTEIN.TBS");
  EXPECT_EQ(file.currentRecord, 4);
  file.closeReadOnly();
}

}  // namespace
}  // namespace zpa

namespace zpa {
namespace {

TEST_F(RecordFileTest, OpeningAgainUnderItsOwnLongNameKeepsTheName) {
  // Longer than a short string's own room: the name lives on the heap.
  const std::string name = "KUNDENADRESSEN-1990.ADR";
  ASSERT_EQ(file.open(RecordKind::ADDRESS, name), dos::OK);
  // The name passed in comes from the file object itself, so open() must not clear or overwrite
  // its own name while it still needs the argument.
  ASSERT_EQ(file.open(RecordKind::ADDRESS, file.name()), dos::OK);
  EXPECT_EQ(file.name(), name);
  EXPECT_TRUE(std::filesystem::exists(dir.path / name));
  file.closeReadOnly();
}

TEST_F(RecordFileTest, OnlyANameOfTheKindsExtensionIsTakenForRecords) {
  // Kept for comparison: an open() that is refused must leave the bytes of a foreign file
  // untouched.
  const std::string config = "KUNDEN.ADR\r\nARTIKEL.ART\r\nBRIEFE.TBS\r\n .19 \r\n 0 \r\n 1 \r\n\x1A";
  dir.write("CONFIG.ZPA", config);
  // A foreign extension, the extension of another record kind, a text file, and the letters ADR
  // without a dot.
  for (const auto& [kind, name] :
       std::vector<std::pair<RecordKind, std::string>>{{RecordKind::ADDRESS, "CONFIG.ZPA"},
                                                       {RecordKind::ARTICLE, "KUNDEN.ADR"},
                                                       {RecordKind::TEXT_BLOCK, "BRIEF.TXT"},
                                                       {RecordKind::ADDRESS, "ADR"}}) {
    EXPECT_EQ(file.open(kind, name), RecordFile::NOT_A_RECORD_FILE) << name;
    EXPECT_FALSE(file.isOpen()) << name;
  }
  EXPECT_EQ(dir.read("CONFIG.ZPA"), config);
  // open() normally creates a missing file, so this shows that the extension is checked before the
  // disk is touched.
  EXPECT_FALSE(std::filesystem::exists(dir.path / "KUNDEN.ADR"));
  EXPECT_EQ(file.open(RecordKind::ARTICLE, "lager.art"), dos::OK);  // small letters are the same name
  file.closeReadOnly();
}

// Every change of a record file, failed at its step 0, 1, 2, ... until it goes
// through: after each failure the file holds exactly its old bytes, no
// journal is left, and the same change tried again succeeds.
TEST_F(RecordFileTest, EveryFailedStepOfAChangeLeavesTheFileAsItWas) {
  struct Change {
    const char* what;
    // Returns the result code of the change, dos::OK when it went through.
    std::function<int(RecordFile&)> run;
  };
  const std::vector<Change> changes = {
      {"append",
       [](RecordFile& f) {
         f.clearFields();
         f.setField(0, "neu");
         f.setField(1, "Neuer Baustein");
         return f.append();
       }},
      {"change",
       [](RecordFile& f) {
         f.setField(1, "geaendert");
         return f.writeRecord(5);
       }},
      {"standard values",
       [](RecordFile& f) {
         f.setField(1, "Standard");
         return f.writeRecord(STANDARD_RECORD);
       }},
      {"delete", [](RecordFile& f) { return f.deleteRecord(4); }},
      {"delete the last", [](RecordFile& f) { return f.deleteRecord(9); }},
      {"append after a short last record",
       [](RecordFile& f) {
         // The file has 9 * 78 + 4 = 706 bytes, and the new record 12 begins at byte 858, so the
         // append also has to fill the stretch between.
         f.lastRecord = 11;
         return f.append();
       }},
  };
  for (const Change& c : changes) {
    writeBlocks("T.TBS", 9);
    std::string before = dir.read("T.TBS");
    if (std::string(c.what) == "append after a short last record") {
      before += "halb";  // record 10 cut short by something outside the program
      dir.write("T.TBS", before);
    }
    int failures = 0;
    // The file is not rewritten between rounds: as a failure must leave the old bytes, each round
    // is also the retry after the one before.
    for (long n = 0;; ++n) {
      ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK) << c.what << " " << n;
      ASSERT_EQ(file.readHeader(), dos::OK);
      ASSERT_EQ(file.readRecord(5), dos::OK);
      // Counting starts after the opening and reading, so step 0 is the first step of the change
      // itself.
      faults.resetSteps();
      faults.failStep(n);
      const int rc = c.run(file);
      // The fault has to be lifted before the close, so that it can strike only the change.
      faults.failStep(std::nullopt);
      const std::int16_t last = file.lastRecord;
      file.closeReadOnly();
      EXPECT_FALSE(std::filesystem::exists(dir.path / ".zpa-T.TBS.jnl")) << c.what << " " << n;
      if (rc == dos::OK) {
        // A failure in the removal of the emptied journal is tried again, not reported.
        EXPECT_LE(n, faults.steps()) << c.what;
        EXPECT_NE(dir.read("T.TBS"), before) << c.what;
        // The number in the header on disk must agree with the one held in memory after the
        // change.
        EXPECT_EQ(headerValue(dir.read("T.TBS").substr(0, 77)), last) << c.what;
        break;
      }
      ++failures;
      EXPECT_EQ(rc, dos::DEVICE_IO_ERROR) << c.what << " " << n;
      EXPECT_EQ(dir.read("T.TBS"), before) << c.what << " " << n;
      // Ends the loop should a change never get through.
      ASSERT_LT(n, 40) << c.what;
    }
    EXPECT_GE(failures, 7)
        << c.what;  // journal made, written, synced; records written; file synced; committed
  }
}

// kill -9 at every step of each change: the next opening shows the file as it
// was before or as it is after the change, never a mix, and leaves no journal.
TEST_F(RecordFileTest, AKillAtAnyStepLeavesTheOldOrTheNewFile) {
  struct Change {
    const char* what;
    std::function<int(RecordFile&)> run;
  };
  const std::vector<Change> changes = {
      {"delete", [](RecordFile& f) { return f.deleteRecord(4); }},
      {"delete the last", [](RecordFile& f) { return f.deleteRecord(9); }},
      {"append", [](RecordFile& f) { return f.append(); }},
      {"change", [](RecordFile& f) { return f.writeRecord(4); }},
      {"standard values", [](RecordFile& f) { return f.writeRecord(STANDARD_RECORD); }},
  };
  for (const Change& c : changes) {
    writeBlocks("T.TBS", 9);
    const std::string before = dir.read("T.TBS");
    // Puts the old bytes back and loads record 5 before each round. An assertion that fails in
    // here leaves only this lambda, not the test.
    const auto start = [&] {
      dir.write("T.TBS", before);
      ASSERT_EQ(file.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK);
      ASSERT_EQ(file.readHeader(), dos::OK);
      ASSERT_EQ(file.readRecord(5), dos::OK);  // the fields a change or an append writes
    };
    start();
    // An undisturbed run first gives the bytes that count as the new file.
    ASSERT_EQ(c.run(file), dos::OK) << c.what;
    file.closeReadOnly();
    const std::string after = dir.read("T.TBS");
    // If old and new were equal, the comparison after a kill would prove nothing.
    ASSERT_NE(after, before) << c.what;
    int kills = 0;
    for (long n = 0;; ++n) {
      start();
      faults.resetSteps();
      // The child inherits the open file and the loaded fields. Only its own copy of the faults is
      // armed, so the parent carries on unharmed.
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // The child leaves through _exit(), which runs no destructors or exit handlers; otherwise
        // it could clear away the temporary directory the parent still needs.
        faults.killAtStep(n);
        ::_exit(c.run(file) == dos::OK ? 0 : 1);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      // The parent still holds the old count of 9 in memory and must not write it over what the
      // child did.
      file.closeReadOnly();
      // A normal exit means that the change had no step n left to be killed at, so the round must
      // show the complete new file.
      if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
        EXPECT_EQ(dir.read("T.TBS"), after) << c.what;
        break;
      }
      ++kills;
      // The next opening puts right what the kill left.
      RecordFile next(disk);
      // Opening alone has to do the repair; neither the header nor a record is read before the
      // bytes are compared.
      ASSERT_EQ(next.open(RecordKind::TEXT_BLOCK, "T.TBS"), dos::OK) << c.what << " " << n;
      next.closeReadOnly();
      const std::string now = dir.read("T.TBS");
      EXPECT_TRUE(now == before || now == after) << c.what << " " << n;
      EXPECT_FALSE(std::filesystem::exists(dir.path / ".zpa-T.TBS.jnl")) << c.what << " " << n;
      ASSERT_LT(n, 40) << c.what;
    }
    // A smaller number would mean that the kills missed steps of the change and the loop ended too
    // early.
    EXPECT_GE(kills, 7) << c.what;
  }
}

}  // namespace
}  // namespace zpa
