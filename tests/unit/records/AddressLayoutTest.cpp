/*
 * Checks address files in two layouts, the DOS one with a four-digit postcode and one with five
 * digits. Record 1 is a header holding the count and, for five digits, a mark at byte 16; the
 * other records hold the fields at fixed places. The first tests look at the field tables and
 * header functions alone, the later ones drive a RecordFile and compare the bytes on disk. A new
 * file needs setLayout between open and create, while an existing file has its layout from open on
 * and its count is looked at after readHeader.
 */
#include <gtest/gtest.h>

#include "TestHost.h"
#include "base/NumberPattern.h"
#include "codepage/Cp437.h"
#include "platform/Disk.h"
#include "platform/DosError.h"
#include "records/RecordFile.h"

namespace zpa {
namespace {

// Cuts as well as fills: text longer than the length loses its end.
std::string padded(std::string text, std::size_t length = 256) {
  text.resize(length, ' ');
  return text;
}

// Record 1 of a five-digit address file: the count, blanks, the mark at byte 16.
std::string markedHeader(std::string_view count) {
  // The inner padding puts the mark at byte 16 counted from 0, the outer one fills the record to
  // 256 bytes.
  return padded(padded(std::string(count), 16) + "PLZ5");
}

// An address record of the five-digit layout from its twelve field values.
std::string fiveDigitAddress(const std::vector<std::string>& values) {
  // Fields without a value become blanks, so a short list still gives a full record.
  std::string r;
  for (std::size_t i = 0; i < AddressRecord::FIVE_DIGIT_FIELDS.size(); ++i) {
    r += padded(i < values.size() ? values[i] : "",
                static_cast<std::size_t>(AddressRecord::FIVE_DIGIT_FIELDS[i].width));
  }
  return r;
}

// The order of the members matters: disk is built from the path of dir, and file from disk.
class AddressLayoutTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  Disk disk{dir.path};
  RecordFile file{disk};
  std::string recordOf(const std::string& name, std::size_t n) {
    // Records count from 1, so record 3 starts at byte 512.
    return dir.read(name).substr((n - 1) * 256, 256);
  }
};

TEST(AddressLayouts, FiveDigitLayoutMovesOnlyPostcodeAndTown) {
  const auto& dos = AddressRecord::FIELDS;
  const auto& five = AddressRecord::FIVE_DIGIT_FIELDS;
  // The running sum of the widths; each offset has to equal it, which rules out gaps and overlaps.
  int end = 0;
  for (std::size_t i = 0; i < five.size(); ++i) {
    EXPECT_EQ(five[i].offset, end) << i;  // the fields still fill the record exactly
    end += five[i].width;
    if (i == AddressRecord::POSTCODE || i == AddressRecord::TOWN) continue;
    EXPECT_EQ(five[i].offset, dos[i].offset) << i;
    EXPECT_EQ(five[i].width, dos[i].width) << i;
  }
  EXPECT_EQ(end, AddressRecord::LENGTH);
  // Postcode and town share 28 bytes in both layouts, 4 + 24 or 5 + 23. The town gives up its last
  // character, and what follows it at byte 140 stays where it was.
  EXPECT_EQ(five[AddressRecord::POSTCODE].offset, 112);
  EXPECT_EQ(five[AddressRecord::POSTCODE].width, 5);
  EXPECT_EQ(five[AddressRecord::TOWN].offset, 117);
  EXPECT_EQ(five[AddressRecord::TOWN].width, 23);
  // Articles and text blocks have one layout whatever is asked.
  EXPECT_EQ(fieldLayout(RecordKind::ARTICLE, AddressLayout::FIVE_DIGIT).data(), ArticleRecord::FIELDS.data());
  // Comparing data() asks for the very same table, not just for equal entries.
  EXPECT_EQ(fieldLayout(RecordKind::TEXT_BLOCK, AddressLayout::FIVE_DIGIT).data(),
            TextBlockRecord::FIELDS.data());
}

TEST(AddressLayouts, TheHeaderSaysTheLayoutAndWhatItDoesNotKnow) {
  struct Case {
    const char* what;
    std::string header;
    AddressLayout layout;
    bool unknown;
  };
  // From byte 16 on, only blanks or exactly PLZ5 followed by blanks are known. Other text there,
  // even one character at byte 200 behind a good mark, makes the mark unknown and the layout DOS.
  const std::vector<Case> cases = {
      {"DOS header", padded(" 12"), AddressLayout::DOS, false},
      {"five digits", markedHeader(" 12"), AddressLayout::FIVE_DIGIT, false},
      {"the largest count", markedHeader(" 32767"), AddressLayout::FIVE_DIGIT, false},
      // A hand-made header's text right after the count is read as always.
      {"text after the count", padded("   4.5xyz"), AddressLayout::DOS, false},
      {"unknown mark", padded(padded(" 12", 16) + "PLZ6"), AddressLayout::DOS, true},
      {"damaged mark", padded(padded(" 12", 16) + "PLZ5x"), AddressLayout::DOS, true},
      {"mark out of place", padded(padded(" 12", 17) + "PLZ5"), AddressLayout::DOS, true},
      {"something later", padded(markedHeader(" 12").substr(0, 200) + "?"), AddressLayout::DOS, true},
      // Byte 255 is no part of the header text and carries nothing.
      {"last byte", padded(" 12", 255) + "x", AddressLayout::DOS, false},
  };
  for (const Case& c : cases) {
    const HeaderMark mark = headerMark(c.header);
    EXPECT_EQ(mark.layout, c.layout) << c.what;
    EXPECT_EQ(mark.unknown, c.unknown) << c.what;
  }
  // The DOS rule for the count (blanks, digits up to the first other
  // character) reads a marked header's count right.
  EXPECT_EQ(headerValue(markedHeader(" 12").substr(0, 255)), 12);
  // Even the largest count takes only 6 bytes with its leading blank, which leaves 10 blanks
  // before the mark to end the number.
  EXPECT_EQ(leadingNumber(markedHeader(" 32767"), PlusSign::ALLOWED), 32767.0);
  EXPECT_EQ(headerBytes(RecordKind::ADDRESS, AddressLayout::FIVE_DIGIT, 12), markedHeader(" 12"));
  EXPECT_EQ(headerBytes(RecordKind::ADDRESS, AddressLayout::DOS, 12), padded(" 12"));
  // Articles never carry the mark.
  EXPECT_EQ(headerBytes(RecordKind::ARTICLE, AddressLayout::FIVE_DIGIT, 12), padded(" 12"));
}

TEST_F(AddressLayoutTest, AFiveDigitFileKeepsItsMarkThroughEveryChange) {
  // A new file counts 2 records: the header itself and the blank standard record.
  EXPECT_EQ(RecordFile::newFileBytes(RecordKind::ADDRESS, AddressLayout::FIVE_DIGIT),
            markedHeader(" 2") + std::string(256, ' '));
  ASSERT_EQ(file.open(RecordKind::ADDRESS, "NEU.ADR"), dos::OK);
  // The file does not exist yet, so open finds no header to take a layout from.
  file.setLayout(AddressLayout::FIVE_DIGIT);
  ASSERT_EQ(file.create(), dos::OK);
  EXPECT_EQ(dir.read("NEU.ADR"), markedHeader(" 2") + std::string(256, ' '));
  // Field widths count bytes, so umlauts are converted to code page 437, where each takes one
  // byte.
  const std::vector<std::string> values = {"Herrn", "Karl",  "Schmidt",       "", cp437("Schloßallee 12"),
                                           "D",     "81925", cp437("München")};
  for (std::size_t i = 0; i < values.size(); ++i) file.setField(i, values[i]);
  ASSERT_EQ(file.append(), dos::OK);
  // The same values go into records 3 and 4, so record 3 still holds them after the deletion
  // below, whichever of the two is dropped.
  ASSERT_EQ(file.append(), dos::OK);
  EXPECT_EQ(recordOf("NEU.ADR", 1), markedHeader(" 4"));
  EXPECT_EQ(recordOf("NEU.ADR", 3), fiveDigitAddress(values));
  ASSERT_EQ(file.deleteRecord(3), dos::OK);
  EXPECT_EQ(recordOf("NEU.ADR", 1), markedHeader(" 3"));
  ASSERT_EQ(file.close(), dos::OK);
  EXPECT_EQ(recordOf("NEU.ADR", 1), markedHeader(" 3"));

  // Opened again, the layout comes from the header.
  ASSERT_EQ(file.open(RecordKind::ADDRESS, "NEU.ADR"), dos::OK);
  EXPECT_EQ(file.layout(), AddressLayout::FIVE_DIGIT);
  EXPECT_FALSE(file.unknownMark());
  ASSERT_EQ(file.readHeader(), dos::OK);
  EXPECT_EQ(file.lastRecord, 3);
  ASSERT_EQ(file.readRecord(3), dos::OK);
  EXPECT_EQ(file.fields[AddressRecord::POSTCODE], "81925");
  // Fields come back at their full width, blanks included, though they were set without them.
  EXPECT_EQ(file.fields[AddressRecord::TOWN], padded(cp437("München"), 23));
  file.closeReadOnly();
}

TEST_F(AddressLayoutTest, ADosFileStaysByteForByteAsItWas) {
  // Four-digit postcode, a town of the full 24 characters, a record left
  // beyond the count by a deletion.
  std::string record = padded("Herrn", 10) + padded("", 100) + "D " + "8000" + "Frankfurt am Main-Nieder";
  // The parts take 10 + 100 + 2 + 4 + 24 = 140 bytes. The town fills its field, so reading it with
  // the five-digit width of 23 would lose the last letter.
  record = padded(record);
  // Four records with a count of 3: the last one must survive although it lies beyond the count.
  const std::string bytes = padded(" 3") + padded("") + record + padded("alt");
  dir.write("KUNDEN.ADR", bytes);
  ASSERT_EQ(file.open(RecordKind::ADDRESS, "KUNDEN.ADR"), dos::OK);
  EXPECT_EQ(file.layout(), AddressLayout::DOS);
  EXPECT_FALSE(file.unknownMark());
  ASSERT_EQ(file.readHeader(), dos::OK);
  ASSERT_EQ(file.readRecord(3), dos::OK);
  EXPECT_EQ(file.fields[AddressRecord::POSTCODE], "8000");
  EXPECT_EQ(file.fields[AddressRecord::TOWN], "Frankfurt am Main-Nieder");
  // Writing back fields just read has to give the same bytes, here and for the standard record
  // below.
  ASSERT_EQ(file.writeRecord(3), dos::OK);
  ASSERT_EQ(file.readRecord(2), dos::OK);
  ASSERT_EQ(file.writeRecord(STANDARD_RECORD), dos::OK);
  ASSERT_EQ(file.close(), dos::OK);
  EXPECT_EQ(dir.read("KUNDEN.ADR"), bytes);
}

TEST_F(AddressLayoutTest, AnUnknownMarkIsReadAsDosAndKeptWhenTheCountChanges) {
  const std::string header = padded(padded(" 3", 16) + "PLZ9 neu");
  dir.write("FREMD.ADR", header + padded("") + padded("Herrn"));
  ASSERT_EQ(file.open(RecordKind::ADDRESS, "FREMD.ADR"), dos::OK);
  EXPECT_EQ(file.layout(), AddressLayout::DOS);
  EXPECT_TRUE(file.unknownMark());
  ASSERT_EQ(file.readHeader(), dos::OK);
  EXPECT_EQ(file.lastRecord, 3);
  file.clearFields();
  file.setField(0, "Frau");
  ASSERT_EQ(file.append(), dos::OK);
  // Only the count is replaced; the text from byte 16 on stays as it was found.
  EXPECT_EQ(recordOf("FREMD.ADR", 1), padded(padded(" 4", 16) + "PLZ9 neu"));
  file.closeReadOnly();

  // Other kinds know no mark: their header is rewritten as always.
  dir.write("LAGER.ART", header + padded(""));
  ASSERT_EQ(file.open(RecordKind::ARTICLE, "LAGER.ART"), dos::OK);
  EXPECT_FALSE(file.unknownMark());
  ASSERT_EQ(file.readHeader(), dos::OK);
  // Closing writes the header even though no record was changed, and the bytes of the mark become
  // blanks.
  ASSERT_EQ(file.close(), dos::OK);
  EXPECT_EQ(recordOf("LAGER.ART", 1), padded(" 3"));
}

}  // namespace
}  // namespace zpa
