// The address screen on files of both layouts.

#include <gtest/gtest.h>

#include <cstdlib>

#include "DialogFixture.h"
#include "RecordBytes.h"
#include "base/Messages.h"
#include "platform/DosError.h"
#include "records/RecordScreen.h"

namespace zpa::test {
namespace {

// Typed into the address form: the values of the first fields, Enter through
// the rest, and the answer to the question at the end.
std::string typed(const std::vector<std::string>& values) {
  // With an empty list this is 13 times Enter, which keeps every value the form offers and
  // confirms it.
  std::string keys;
  for (const std::string& v : values) keys += v + "<Enter>";
  for (std::size_t i = values.size(); i < 12; ++i) keys += "<Enter>";
  return keys + "<Enter>";  // "Alle Eingaben richtig ?" j
}

// Eight of the twelve fields; the last four stay blank in the record.
const std::vector<std::string> SCHMIDT = {"Herrn",          "Karl", "Schmidt", "",
                                          "Schloßallee 12", "D",    "81925",   "München"};

// Runs the address screen on typed keys and then compares the file's bytes, the text on the screen
// and the address lines. The screen object lives through the whole test, so a second run in the
// same test continues with the files and settings left by the first.
class AddressScreenTest : public DialogTest {
 protected:
  // Declared before screen, whose context is built with it.
  CurrentRecordFiles current;
  RecordScreen screen{RecordScreenContext{rig.core.context(), current}};

  void SetUp() override {
    const char* pages = std::getenv("ZPA_PAGES_DIR");
    // Stops here when the variable is missing, because a path cannot be made from a null pointer.
    ASSERT_NE(pages, nullptr) << "ZPA_PAGES_DIR must name the compiled screens (ctest sets it)";
    for (const char* name : {"START.ZPA", "MEM.ZPA"})
      std::filesystem::copy_file(std::filesystem::path(pages) / name, dir.path / name);
    ASSERT_EQ(rig.pages.loadImageFile("START.ZPA"), dos::OK);
    ASSERT_EQ(rig.pages.loadImageFile("MEM.ZPA"), dos::OK);
    // The file the screen opens by itself; tests that need existing records write it before the
    // first run.
    rig.configuration.standardAddressFile = "KUNDEN.ADR";
  }
  // An empty result means that the line was accepted. The setting then holds for the rest of the
  // test, so the place of the call decides which files are made with it.
  void fiveDigitSettings() { ASSERT_TRUE(rig.core.settings.read("postleitzahl = 5\n").empty()); }
  // The keys are queued before the screen starts. The result is true when the screen was left, as
  // with a final Esc, and false when the keys ran out while it was still waiting.
  bool run(std::string_view keys) {
    press(keys);
    return returns([&] { screen.maintainRecords(RecordKind::ADDRESS); });
  }
  std::string record(const std::string& name, int n) {
    return dir.read(name).substr(static_cast<std::size_t>(n - 1) * 256, 256);
  }
  // The 24 columns of the hint beside the postcode. The five-digit text fills them; the shorter
  // DOS text is followed by 10 blanks, so nothing of a longer hint stays behind.
  std::string label() { return text(11, 34, 57); }
};

TEST_F(AddressScreenTest, ANewFileOfTheSettingsTakesAFiveDigitPostcode) {
  fiveDigitSettings();
  EXPECT_TRUE(run("<F4>" + typed(SCHMIDT) + "<Esc>"));
  // No file existed, so the screen made one: header, blank standard record and the new address
  // give the count 3.
  EXPECT_EQ(record("KUNDEN.ADR", 1), markedHeader(3));
  EXPECT_EQ(record("KUNDEN.ADR", 3), addressRecord(SCHMIDT, AddressLayout::FIVE_DIGIT));
  EXPECT_EQ(label(), "(vier oder fünf Ziffern)");
  EXPECT_EQ(text(11, 28, 33), "81925 ");
  EXPECT_EQ(text(12, 28, 51), "München                 ");
  // The address block's last line: country, postcode and town as the DOS
  // layout writes them, the postcode one digit wider.
  ASSERT_EQ(screen.addressLinesValid, 1);
  // The line is 32 characters long in both layouts: 2 + 1 + 5 + 1 + 23 here, 2 + 1 + 4 + 1 + 24
  // under DOS.
  EXPECT_EQ(screen.addressLines[5], cp437("D  81925 ") + padTo(cp437("München"), 23));
  EXPECT_EQ(screen.addressLines[2], cp437("Karl Schmidt") + std::string(13, ' '));
}

TEST_F(AddressScreenTest, FiveDigitFormTakesFourOrFiveDigitsAndNoFewer) {
  fiveDigitSettings();
  const std::vector<std::string> wien = {"Frau", "Anna", "Berg", "", "Ring 1", "A", "1010", "Wien"};
  EXPECT_TRUE(run("<F4>" + typed(wien) + "<Esc>"));
  EXPECT_EQ(record("KUNDEN.ADR", 3), addressRecord(wien, AddressLayout::FIVE_DIGIT));
  // A four-digit postcode keeps a blank in its fifth cell, hence two blanks before the town.
  EXPECT_EQ(screen.addressLines[5], "A  1010  " + padTo("Wien", 23));

  // Three digits do not leave the field: the message, and the cursor stays.
  EXPECT_FALSE(run("<F4>" + typed({"", "", "Klein", "", "Weg", "CH", "123"})));
  EXPECT_EQ(messageLine(), messageText(msg::FULL_FIELD_NOT_FILLED));
  // Still header, standard record and Berg's address: the unfinished entry has written nothing.
  EXPECT_EQ(dir.read("KUNDEN.ADR").size(), 3u * 256);
}

TEST_F(AddressScreenTest, ADosFileKeepsItsLayoutWhateverTheSettingsSay) {
  fiveDigitSettings();
  const std::vector<std::string> old = {"Herrn", "Otto", "Alt", "", "Weg 2", "D", "8000", "München"};
  const std::string bytes = padTo(" 3") + padTo("") + addressRecord(old, AddressLayout::DOS);
  dir.write("KUNDEN.ADR", bytes);
  EXPECT_TRUE(run("<Esc>"));
  // Opening and leaving the screen changes no byte, so the setting does not convert an existing
  // file.
  EXPECT_EQ(dir.read("KUNDEN.ADR"), bytes);
  EXPECT_EQ(label(), "(vier Ziffern)          ");
  EXPECT_EQ(screen.addressLines[5], cp437("D  8000 ") + padTo(cp437("München"), 24));
  // Typed into four cells, 81925 gives 8195, as under DOS.
  EXPECT_TRUE(run("<F4>" + typed({"", "", "Neu", "", "Weg 3", "D", "81925", "Ort"}) + "<Esc>"));
  EXPECT_EQ(record("KUNDEN.ADR", 1), padTo(" 4"));
  // The fifth digit lands on the last cell again and replaces the 2 there: 8192 becomes 8195.
  EXPECT_EQ(record("KUNDEN.ADR", 4),
            addressRecord({"", "", "Neu", "", "Weg 3", "D", "8195", "Ort"}, AddressLayout::DOS));
}

TEST_F(AddressScreenTest, SearchAndStandardValuesWorkOnAFiveDigitFile) {
  fiveDigitSettings();
  const std::vector<std::string> other = {"Frau", "Eva", "Ost", "", "Weg 1", "D", "01067", "Dresden"};
  // The count 4 covers the header, the blank standard record, Schmidt as record 3 and Ost as
  // record 4, the one the search has to stop at.
  dir.write("KUNDEN.ADR", markedHeader(4) + padTo("") + addressRecord(SCHMIDT, AddressLayout::FIVE_DIGIT) +
                              addressRecord(other, AddressLayout::FIVE_DIGIT));
  // The search runs over the records as stored: 01067 is found whole.
  EXPECT_FALSE(run("<F10>01067<Enter>"));
  EXPECT_EQ(screen.file.currentRecord, 4);
  EXPECT_EQ(text(11, 28, 32), "01067");
  // Standard values with a five-digit postcode are offered to the next new record.
  const std::vector<std::string> standard = {"Herrn",         "",  "Kunde", "",
                                             "Hauptstraße 1", "D", "81925", "München"};
  EXPECT_TRUE(run("n<F3>" + typed(standard) + "<Esc>"));
  EXPECT_EQ(record("KUNDEN.ADR", 2), addressRecord(standard, AddressLayout::FIVE_DIGIT));
  // No value is typed, so record 5 can only get its contents from the standard record.
  EXPECT_TRUE(run("<F4>" + typed({}) + "<Esc>"));
  EXPECT_EQ(record("KUNDEN.ADR", 1), markedHeader(5));
  EXPECT_EQ(record("KUNDEN.ADR", 5), addressRecord(standard, AddressLayout::FIVE_DIGIT));
}

TEST_F(AddressScreenTest, AFileMadeWithAnlegenHasTheLayoutOfTheSettings) {
  dir.write("KUNDEN.ADR", padTo(" 2") + padTo(""));
  // The name is typed without an ending; the file gets .ADR.
  EXPECT_FALSE(run("<F5><Right><Enter>VIER<Enter>"));
  EXPECT_EQ(dir.read("VIER.ADR"), padTo(" 2") + padTo(""));
  EXPECT_EQ(label(), "(vier Ziffern)          ");
  // Switched on between the two new files: VIER.ADR was made without the setting, FUENF.ADR is
  // made with it.
  fiveDigitSettings();
  EXPECT_FALSE(run("<F5><Right><Enter>FUENF<Enter>"));
  EXPECT_EQ(dir.read("FUENF.ADR"), markedHeader(2) + padTo(""));
  EXPECT_EQ(label(), "(vier oder fünf Ziffern)");
  EXPECT_EQ(screen.file.layout(), AddressLayout::FIVE_DIGIT);
  // Changing back to a DOS file shows its form again.
  EXPECT_FALSE(run("<F5><Enter>VIER<Enter>"));
  EXPECT_EQ(label(), "(vier Ziffern)          ");
  // The setting still asks for five digits here, but the header of the opened file decides.
  EXPECT_EQ(screen.file.layout(), AddressLayout::DOS);
}

TEST_F(AddressScreenTest, AnUnknownMarkIsSaidAndTheFileReadAsDos) {
  const std::string header = padTo(padTo(" 3", 16) + "PLZ7");
  const std::string bytes =
      header + padTo("") + addressRecord({"", "", "Alt", "", "Weg", "D", "8000", "Ort"}, AddressLayout::DOS);
  dir.write("KUNDEN.ADR", bytes);
  // Without keys the screen just opens the file and waits, so the message is still to be seen.
  EXPECT_FALSE(run(""));
  EXPECT_EQ(messageLine(), "Unbekannte Kennung im Kopfsatz: ich lese die Datei wie unter DOS.");
  EXPECT_EQ(text(11, 28, 31), "8000");
  EXPECT_EQ(label(), "(vier Ziffern)          ");
  EXPECT_EQ(dir.read("KUNDEN.ADR"), bytes);
}

}  // namespace
}  // namespace zpa::test
