// The configuration program on a headless PC: its screen, the values it shows,
// leaving without changes, the existence checks, saving and failed saves.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "DialogFixture.h"
#include "base/Messages.h"
#include "config/ConfigurationProgram.h"

namespace zpa::test {
namespace {

// Each value stands on its own line: three file names, the rate as a fraction, the beep switch and
// the message attribute. Numbers have a sign place in front and a blank behind, and 0x1A ends the
// file. Tests compare the file with this text byte for byte to prove that nothing was written.
const std::string CONFIG = "KUNDEN.ADR\r\nARTIKEL.ART\r\nBAUSTEIN.TBS\r\n .14 \r\n 1 \r\n 1 \r\n\x1A";
const std::string RETURN_TEXT = " . . .  mit beliebiger Taste zur Hauptauswahl zurück  . . .";

// An 80-column row from texts at their columns, blanks between.
std::string rowOf(const std::vector<std::pair<int, std::string>>& texts) {
  // One cell per character, not per byte: ü takes two bytes in UTF-8 but one column. Columns count
  // from 1, so column 38 is cell 37, and a text has to end by column 80.
  std::u32string cells(80, U' ');
  for (const auto& [column, utf8] : texts) {
    std::size_t position = 0;
    char32_t codePoint = 0;
    auto cell = static_cast<std::size_t>(column - 1);
    while (position < utf8.size() && decodeUtf8(utf8, position, codePoint)) cells[cell++] = codePoint;
  }
  // The way through CP437 and back holds the expected text to glyphs a screen byte can represent.
  // Each character must have a code, since the result is dereferenced at once.
  std::string bytes;
  for (char32_t c : cells) bytes.push_back(static_cast<char>(*unicodeToCp437(c)));
  return toUtf8(bytes);
}

class ConfigurationProgramTest : public DialogTest {
 protected:
  // The program works on the configuration and mask of the rig, so after a run the tests can read
  // there what it has put in force and which field is current.
  ConfigurationProgram program{rig.pc, rig.messages, rig.mask, rig.files, rig.errors, rig.configuration};

  void SetUp() override {
    dir.write("CONFIG.ZPA", CONFIG);
    // The first three are the files named in CONFIG, the others are names the tests type in. Empty
    // files will do, as saving depends on their being found and not on their content.
    for (const char* name :
         {"KUNDEN.ADR", "ARTIKEL.ART", "BAUSTEIN.TBS", "PRIVAT.ADR", "LAGER.ART", "BRIEFE.TBS"})
      dir.write(name, "");
    // Start-up has read the file before the main menu runs.
    loadConfiguration(rig.pc.disk, rig.configuration);
  }
  // True when the program came back to the main menu with these keys.
  bool run(std::string_view keys) {
    // A false result means that the keys ran out while the program was still waiting for one. The
    // screen then stands as it was at that moment and can be examined.
    press(keys);
    return returns([&] { program.runConfigurationProgram(); });
  }
  std::string fieldText(int n) {
    // Fields are numbered from 1 and the number is used directly as the index. The last column is
    // included: field 1 starts at column 38 with 8 places and so ends at 45.
    const FieldDescriptor& f = rig.mask.descriptors[static_cast<std::size_t>(n)];
    return text(f.row, f.column, f.column + f.length - 1);
  }
  std::string row(int r) { return screenRow(console(), r); }
};

TEST_F(ConfigurationProgramTest, DrawsTheScreenWithTheValuesOfTheFile) {
  EXPECT_FALSE(run(""));
  // With the two corners or side bars, 78 strokes fill the 80 columns.
  std::string doubleRule;
  for (int i = 0; i < 78; ++i) doubleRule += "═";
  const std::vector<std::pair<int, std::string>> rows = {
      {1, rowOf({{1, "Konfigurationsprogramm für zPA"}})},
      {2, rowOf({{1, "────────────────────────────────"}})},
      {3, rowOf({})},
      {4, rowOf({{1, "Name der STANDARD - Adressendatei"}, {38, "KUNDEN"}, {46, ".ADR"}})},
      {5, rowOf({{1, "Name der STANDARD - Artikeldatei"}, {38, "ARTIKEL"}, {46, ".ART"}})},
      {6, rowOf({{1, "Name der STANDARD - TBS-Datei"}, {38, "BAUSTEIN"}, {46, ".TBS"}})},
      {7, rowOf({{1, "Prozentsatz der Mehrwertsteuer"}, {38, "14"}, {41, "%"}})},
      {8, rowOf({{1, "Meldungen mit BEEP (j/n)"}, {38, "j"}})},
      {9, rowOf({{1, "Bildschirmattribut bei Meldungen"}, {38, "1"}})},
      {10, rowOf({})},
      {11, rowOf({{1, "Bildschirm-Attribute: 1 normal"}, {43, "3 intensiv"}, {61, "5 invers"}})},
      {12, rowOf({{23, "2 unterstrichen"}, {43, "4 blinkend"}, {61, "6 invers+blinkend"}})},
      {13, rowOf({})},
      {20, rowOf({{1, "╔" + doubleRule + "╗"}})},
      {21, rowOf({{1, "║ Meldung:"}, {80, "║"}})},
      {22, rowOf({{1, "╚" + doubleRule + "╝"}})},
      {23, rowOf({})},
      {24, rowOf({})},
      {25, rowOf({{1, " ESC  Konfiguration ohne Änderungen beenden"}})},
  };
  for (const auto& [r, expected] : rows) EXPECT_EQ(row(r), expected) << "row " << r;

  struct Colour {
    int row, from, to;
    std::uint8_t attribute;
  };
  // Column ranges include both ends. In the list of attributes each word is drawn in the attribute
  // it names: "5 invers" starts at column 61, so the digit and blank stay 0x07 and the word has
  // 0x70 from 63 to 68. Of the name fields in rows 4 and 5 only the first is inverse, because the
  // cursor is in it.
  const std::vector<Colour> colours = {
      {1, 1, 80, 0x07},   {11, 1, 44, 0x07},  {11, 45, 52, 0x0F}, {11, 53, 62, 0x07}, {11, 63, 68, 0x70},
      {12, 1, 24, 0x07},  {12, 25, 37, 0x01}, {12, 43, 44, 0x07}, {12, 45, 52, 0x87}, {12, 61, 62, 0x07},
      {12, 63, 77, 0xF0}, {20, 1, 80, 0x07},  {25, 1, 5, 0x70},   {25, 6, 80, 0x07},  {4, 46, 49, 0x07},
      {4, 38, 45, 0x70},  {5, 38, 45, 0x07},  {9, 38, 38, 0x07},
  };
  for (const Colour& c : colours) {
    for (int column = c.from; column <= c.to; ++column)
      EXPECT_EQ(console().attrAt(c.row, column), c.attribute) << c.row << "," << column;
  }
  // The form starts in field 1.
  EXPECT_EQ(console().cursorRow(), 4);
  EXPECT_EQ(console().cursorColumn(), 38);
}

TEST_F(ConfigurationProgramTest, ShowsTheValuesAsTheFormHoldsThem) {
  struct Case {
    std::string file;
    std::vector<std::string> fields;
  };
  // The rate appears as a whole percentage, right-aligned in two places: .07 gives " 7", -.05
  // gives "-5" and .165 is rounded up to 17. A name ends at its first point, so A.B.ADR shows as
  // A. A beep value of 2 counts as j just as 1 does. In the last case 1.5 would be 150 percent,
  // which needs three places.
  const std::vector<Case> cases = {
      // A hand-made file without extensions shows the whole names; a rate with a leading zero.
      {"KUNDEN\r\nARTIKEL\r\nBAUSTEIN\r\n0.14\r\n0\r\n5\r\n",
       {"KUNDEN  ", "ARTIKEL ", "BAUSTEIN", "14", "n", "5"}},
      {"A.B.ADR\r\nx.ART\r\nC.TBS\r\n .07 \r\n 2 \r\n 6 \r\n\x1A",
       {"A       ", "x       ", "C       ", " 7", "j", "6"}},
      // A rate that rounds, and a negative one.
      {"K.ADR\r\nA.ART\r\nB.TBS\r\n .165 \r\n 1 \r\n 0 \r\n",
       {"K       ", "A       ", "B       ", "17", "j", "0"}},
      {"K.ADR\r\nA.ART\r\nB.TBS\r\n-.05 \r\n 1 \r\n 3 \r\n",
       {"K       ", "A       ", "B       ", "-5", "j", "3"}},
      // What does not fit its field is cut (names) or left blank (rate, attribute), never
      // shown as another value.
      {"LANGENAME.ADR\r\nA.ART\r\nB.TBS\r\n 1.5 \r\n 1 \r\n 12 \r\n",
       {"LANGENAM", "A       ", "B       ", "  ", "j", " "}},
  };
  for (const Case& c : cases) {
    // The settings in the rig are not loaded again here, so the fields can match only if the
    // program itself reads the file on entry. Clearing the keys makes it stop in the first field.
    dir.write("CONFIG.ZPA", c.file);
    host.keys.clear();
    EXPECT_FALSE(run(""));
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(fieldText(n), c.fields[static_cast<std::size_t>(n - 1)]) << c.file;
    // The extension is printed beside the field and does not come from the file, so it appears
    // even where the file gives the bare name KUNDEN.
    EXPECT_EQ(text(4, 46, 49), ".ADR");
  }
}

TEST_F(ConfigurationProgramTest, EscInAnyFieldLeavesWithoutChanges) {
  // Without a key after Esc the program waits.
  EXPECT_FALSE(run("<Esc>"));
  EXPECT_EQ(messageLine(), "Keine Änderungen.");
  for (int n = 1; n <= 6; ++n) {
    // Changes typed before Esc are not taken over: the fields show the file again.
    std::string keys = "privat<C-End>";
    // Esc has to come in field n, which lies n - 1 tabs after field 1: three tabs for the rate in
    // field 4, none for field 1 itself.
    for (int i = 1; i < n; ++i) keys += "<Tab>";
    keys += "c<Esc>";
    // Any key returns to the main menu.
    ASSERT_TRUE(run(keys + "<F3>")) << n;
    // An empty queue shows that F3 was consumed as the key that ends the wait and was not left for
    // the main menu.
    EXPECT_TRUE(host.keys.empty()) << n;
    EXPECT_EQ(messageLine(), "Keine Änderungen.") << n;
    EXPECT_EQ(row(25), rowOf({{1, RETURN_TEXT}})) << n;
    // While the form is open, columns 1 to 5 of this row are inverse for the ESC label, so the new
    // text must reset the attributes too.
    for (int c = 1; c <= 60; ++c) EXPECT_EQ(console().attrAt(25, c), 0x07) << n << "," << c;
    EXPECT_EQ(fieldText(1), "KUNDEN  ") << n;
    EXPECT_EQ(fieldText(4), "14") << n;
    // The first field loses its inverse display once the form is left.
    EXPECT_EQ(console().attrAt(4, 38), 0x07) << n;
    EXPECT_EQ(dir.read("CONFIG.ZPA"), CONFIG) << n;
    EXPECT_EQ(rig.configuration.standardAddressFile, "KUNDEN.ADR") << n;
    EXPECT_EQ(rig.configuration.messageAttribute, 1) << n;
  }
}

// The keys walk through all six fields. C-End clears what is left of the old name behind the
// cursor, Enter goes to the next field, and the Enter after 5 accepts the form. One more Enter
// answers question 15, and x ends the wait for a key.
TEST_F(ConfigurationProgramTest, SavesTheFormAndPutsItInForceAtOnce) {
  // The file has beeps on; the new settings (beep n, attribute 5) already govern the confirmation.
  ASSERT_TRUE(run("privat<C-End><Enter>lager<C-End><Enter><Enter>16<Enter>n<Enter>5<Enter><Enter>x"));
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(dir.read("CONFIG.ZPA"), "PRIVAT.ADR\r\nLAGER.ART\r\nBAUSTEIN.TBS\r\n .16 \r\n 0 \r\n 5 \r\n\x1A");
  EXPECT_EQ(messageLine(), "Diese Angaben sind nun gespeichert.");
  // Attribute 5 is the inverse one, hence 0x70. The old attribute 1 would give 0x07.
  EXPECT_EQ(console().attrAt(MESSAGE_ROW, MESSAGE_COLUMN), 0x70);
  EXPECT_EQ(beeps(), 1);  // question 15 only, asked while beeps were still on
  EXPECT_EQ(row(25), rowOf({{1, RETURN_TEXT}}));
  const Configuration& c = rig.configuration;
  EXPECT_EQ(c.standardAddressFile, "PRIVAT.ADR");
  EXPECT_EQ(c.standardArticleFile, "LAGER.ART");
  EXPECT_EQ(c.standardTextBlockFile, "BAUSTEIN.TBS");
  EXPECT_DOUBLE_EQ(c.vatRate, 0.16);
  EXPECT_EQ(c.beepOnMessage, 0);
  EXPECT_EQ(c.messageAttribute, 5);
}

TEST_F(ConfigurationProgramTest, TypedValuesAreWrittenInTheFileForm) {
  struct Case {
    std::string keys;  // from field 1 up to the answer to question 15
    std::string file;
  };
  // Names typed in small letters are stored in capitals, and J and N work like j and n. In the
  // rate field c wipes the old 14, so that a single digit such as 7 gives .07 and does not mix
  // with a digit left standing.
  const std::vector<Case> cases = {
      {"kunden<Enter><Enter><Enter>c0<Enter>J<Enter><Enter><Enter>",
       "KUNDEN.ADR\r\nARTIKEL.ART\r\nBAUSTEIN.TBS\r\n 0 \r\n 1 \r\n 1 \r\n\x1A"},
      {"<Enter><Enter>briefe<C-End><Enter>c7<Enter>N<Enter>6<Enter><Enter>",
       "KUNDEN.ADR\r\nARTIKEL.ART\r\nBRIEFE.TBS\r\n .07 \r\n 0 \r\n 6 \r\n\x1A"},
      // PgDn with every field complete accepts as well.
      {"<Enter><Enter><Enter><Enter><Enter>2<PgDn><Enter>",
       "KUNDEN.ADR\r\nARTIKEL.ART\r\nBAUSTEIN.TBS\r\n .14 \r\n 1 \r\n 2 \r\n\x1A"},
  };
  for (const Case& c : cases) {
    // The case before has saved its own values. Without this reset the last case would start from
    // a rate of .07 and not from the .14 it expects to keep.
    dir.write("CONFIG.ZPA", CONFIG);
    ASSERT_TRUE(run(c.keys + "x")) << c.keys;
    EXPECT_EQ(dir.read("CONFIG.ZPA"), c.file) << c.keys;
  }
}

TEST_F(ConfigurationProgramTest, EveryWholePercentIsWrittenAsItsShortDecimal) {
  // These are the whole numbers that fit the two places of the field, where a minus sign takes one
  // of them.
  for (int percent = -9; percent <= 99; ++percent) {
    const int magnitude = percent < 0 ? -percent : percent;
    std::string expected =
        magnitude < 10 ? ".0" + std::to_string(magnitude) : "." + std::to_string(magnitude);
    if (expected.size() == 3 && expected.back() == '0') expected.pop_back();  // .50 is .5
    // Zero arrives here as ".0", because ".00" has just lost its last digit, and is replaced by a
    // plain 0.
    if (magnitude == 0) expected = "0";
    // The sign place is filled in either case: 5 becomes " .05 " and -5 becomes "-.05 ".
    expected = (percent < 0 ? "-" : " ") + expected + " ";
    dir.write("CONFIG.ZPA", CONFIG);
    ASSERT_TRUE(run("<Enter><Enter><Enter>c" + std::to_string(percent) + "<Enter><Enter><Enter><Enter>x"));
    EXPECT_EQ(dir.read("CONFIG.ZPA"),
              "KUNDEN.ADR\r\nARTIKEL.ART\r\nBAUSTEIN.TBS\r\n" + expected + "\r\n 1 \r\n 1 \r\n\x1A")
        << percent;
    EXPECT_DOUBLE_EQ(rig.configuration.vatRate, percent / 100.0) << percent;
  }
}

TEST_F(ConfigurationProgramTest, FunctionKeysAreIgnored) {
  EXPECT_FALSE(run("<Tab>lager<F5><F1>"));
  EXPECT_EQ(console().cursorRow(), 5);
  // The cursor is back at the start of the field, not behind the five letters typed.
  EXPECT_EQ(console().cursorColumn(), 38);
  // Typing overwrites: without C-End the last two letters of ARTIKEL remain.
  EXPECT_EQ(fieldText(2), "LAGEREL ");
  EXPECT_EQ(messageLine(), "");
  // The form starts from the file again, so the LAGEREL of the first run is gone. Five Enters
  // leave fields 2 to 6, the sixth answers question 15.
  ASSERT_TRUE(run("<Tab>lager<C-End><F5><F10><Enter><Enter><Enter><Enter><Enter><Enter>x"));
  EXPECT_EQ(dir.read("CONFIG.ZPA"), "KUNDEN.ADR\r\nLAGER.ART\r\nBAUSTEIN.TBS\r\n .14 \r\n 1 \r\n 1 \r\n\x1A");
}

TEST_F(ConfigurationProgramTest, TheAttributeFieldTakesOneToSixOnly) {
  // A 0 is refused when typed, although the form does display a 0 that it finds in the file.
  for (const char* digit : {"0", "7", "8", "9"}) {
    ASSERT_FALSE(run(std::string("<Tab><Tab><Tab><Tab><Tab>") + digit + "<Enter>")) << digit;
    EXPECT_EQ(messageLine(), messageText(msg::OUT_OF_RANGE)) << digit;
    EXPECT_EQ(console().cursorRow(), 9) << digit;
  }
  EXPECT_EQ(dir.read("CONFIG.ZPA"), CONFIG);
}

TEST_F(ConfigurationProgramTest, AMissingStandardFileSendsTheUserToItsField) {
  struct Case {
    const char* file;
    const char* message;
    int row;
  };
  const std::vector<Case> cases = {
      {"KUNDEN.ADR", "Diese Adressendatei ist nicht auf der Diskette!", 4},
      {"ARTIKEL.ART", "Diese Artikeldatei ist nicht auf der Diskette!", 5},
      {"BAUSTEIN.TBS", "Diese Textbaustein-Datei ist nicht auf der Diskette!", 6},
  };
  // The seven Enters leave the six fields and answer question 15, so the missing file is reported
  // only after the user has agreed to save. The cursor then goes to the row of the field
  // concerned, and neither the file nor the settings in force change.
  for (const Case& c : cases) {
    std::filesystem::remove(dir.path / c.file);
    // The rate typed before accepting stays in the form.
    ASSERT_FALSE(run("<Enter><Enter><Enter>c9<Enter><Enter><Enter><Enter>")) << c.file;
    EXPECT_EQ(messageLine(), c.message);
    EXPECT_EQ(console().cursorRow(), c.row) << c.file;
    EXPECT_EQ(console().cursorColumn(), 38) << c.file;
    EXPECT_EQ(fieldText(4), " 9");
    EXPECT_EQ(dir.read("CONFIG.ZPA"), CONFIG) << c.file;
    EXPECT_EQ(rig.configuration.standardAddressFile, "KUNDEN.ADR");
    // Puts the file back so that the next case lacks only its own.
    dir.write(c.file, "");
  }
}

TEST_F(ConfigurationProgramTest, TheMissingFileIsReportedTwice) {
  // With beeps on: question 15, message 30 of the existence test, and the message replacing it.
  std::filesystem::remove(dir.path / "ARTIKEL.ART");
  ASSERT_FALSE(run("<Enter><Enter><Enter><Enter><Enter><Enter><Enter>"));
  EXPECT_EQ(beeps(), 3);
  EXPECT_EQ(rig.mask.currentField, 2);
}

TEST_F(ConfigurationProgramTest, TheCorrectedFormSaves) {
  std::filesystem::remove(dir.path / "ARTIKEL.ART");
  // All keys belong to one run, because a new run would read the file again. After the refusal the
  // form goes on in field 2, so lager lands there without a Tab.
  ASSERT_TRUE(
      run("<Enter><Enter><Enter><Enter><Enter><Enter><Enter>"
          "lager<C-End><Enter><Enter><Enter><Enter><Enter><Enter>x"));
  EXPECT_TRUE(host.keys.empty());
  EXPECT_EQ(messageLine(), "Diese Angaben sind nun gespeichert.");
  EXPECT_EQ(dir.read("CONFIG.ZPA"), "KUNDEN.ADR\r\nLAGER.ART\r\nBAUSTEIN.TBS\r\n .14 \r\n 1 \r\n 1 \r\n\x1A");
}

TEST_F(ConfigurationProgramTest, ANameWithADirectoryIsNoStandardFile) {
  // A hand-edited file may name a file elsewhere; only names in the data directory count.
  std::filesystem::create_directory(dir.path / "A");
  // The file does exist under this path, so the refusal below comes from the directory in the name
  // and not from a missing file.
  dir.write("A/B.ADR", "");
  dir.write("CONFIG.ZPA", "A/B.ADR\r\nARTIKEL.ART\r\nBAUSTEIN.TBS\r\n .14 \r\n 0 \r\n 1 \r\n\x1A");
  ASSERT_FALSE(run("<Enter><Enter><Enter><Enter><Enter><Enter><Enter>"));
  EXPECT_EQ(messageLine(), "Diese Adressendatei ist nicht auf der Diskette!");
  EXPECT_EQ(console().cursorRow(), 4);
  EXPECT_EQ(dir.read("CONFIG.ZPA"), "A/B.ADR\r\nARTIKEL.ART\r\nBAUSTEIN.TBS\r\n .14 \r\n 0 \r\n 1 \r\n\x1A");
}

TEST_F(ConfigurationProgramTest, AFailedSaveChangesNothingAndStaysInTheForm) {
  struct Case {
    const char* what;
    std::function<void(DiskFaults&)> fault;
    int message;
  };
  const std::vector<Case> cases = {
      {"write-protected", [](DiskFaults& d) { d.setWriteProtected(true); }, 31},
      {"full", [](DiskFaults& d) { d.setFullAfter(10); }, 33},
  };
  // Both cases type the same valid changes and get as far as the write itself, so the message
  // depends only on the disk fault.
  for (const Case& c : cases) {
    c.fault(rig.faults);
    ASSERT_FALSE(run("privat<C-End><Enter><Enter><Enter>16<Enter>n<Enter>5<Enter><Enter>")) << c.what;
    EXPECT_EQ(messageLine(), messageText(c.message)) << c.what;
    // Row 9 holds field 6: the form resumes at its last field, ready to be accepted again.
    EXPECT_EQ(console().cursorRow(), 9) << c.what;
    // The old file must survive even a write that stops halfway, so it may not be lost before the
    // new content is complete.
    EXPECT_EQ(dir.read("CONFIG.ZPA"), CONFIG) << c.what;
    // The new settings may take effect only after a successful save, otherwise the program would
    // run with values that the file does not hold.
    EXPECT_EQ(rig.configuration.standardAddressFile, "KUNDEN.ADR") << c.what;
    EXPECT_DOUBLE_EQ(rig.configuration.vatRate, 0.14) << c.what;
    EXPECT_EQ(rig.configuration.beepOnMessage, 1) << c.what;
    EXPECT_EQ(rig.configuration.messageAttribute, 1) << c.what;
    // The form keeps what was typed.
    EXPECT_EQ(fieldText(1), "PRIVAT  ") << c.what;
    EXPECT_EQ(fieldText(4), "16") << c.what;
    // Both cases share one rig, so write protection left on would also stop the second one.
    rig.faults.setWriteProtected(false);
    rig.faults.setFullAfter(std::nullopt);
  }
}

TEST_F(ConfigurationProgramTest, AConfigurationFileThatVanishedIsReportedAndWrittenAnew) {
  std::filesystem::remove(dir.path / "CONFIG.ZPA");
  // Each value differs from CONFIG, so the fields below prove that the form was filled from
  // memory. The three names belong to files made in SetUp and pass the existence check.
  rig.configuration = Configuration{"PRIVAT.ADR", "LAGER.ART", "BRIEFE.TBS", 0.07, 0, 3};
  ASSERT_FALSE(run(""));
  EXPECT_EQ(messageLine(), messageText(msg::FILE_NOT_FOUND));
  // The form starts from the settings in force.
  EXPECT_EQ(fieldText(1), "PRIVAT  ");
  EXPECT_EQ(fieldText(3), "BRIEFE  ");
  EXPECT_EQ(fieldText(4), " 7");
  EXPECT_EQ(fieldText(5), "n");
  EXPECT_EQ(fieldText(6), "3");
  // The file is still missing at this point, so the save has to create it.
  ASSERT_TRUE(run("<Enter><Enter><Enter><Enter><Enter><Enter><Enter>x"));
  EXPECT_EQ(dir.read("CONFIG.ZPA"), "PRIVAT.ADR\r\nLAGER.ART\r\nBRIEFE.TBS\r\n .07 \r\n 0 \r\n 3 \r\n\x1A");
}

}  // namespace
}  // namespace zpa::test
