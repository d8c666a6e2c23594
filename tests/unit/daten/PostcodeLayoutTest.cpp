// zpa-daten on address files of both layouts: import, export, convert.

#include <gtest/gtest.h>

#include "DatenFixture.h"
#include "RecordBytes.h"
#include "codepage/Cp437.h"
#include "records/RecordFile.h"

namespace zpa::daten::test {
namespace {

using zpa::test::addressRecord;
using zpa::test::markedHeader;
using zpa::test::padTo;

// One postcode of five digits and one of four: 01067 fits only the five-digit layout, 1010 fits
// both.
const std::string CSV =
    "Name,Straße,Land,PLZ,Ort\n"
    "Ost,Weg 1,D,01067,Dresden\n"
    "Berg,Ring 1,A,1010,Wien\n";

using Postcodes = DatenTest;

// Three ways to the layout are tried: nothing said, the option, and the settings file beside the
// target. The same input goes in each time, so later files can be compared whole with earlier
// ones.
TEST_F(Postcodes, ImportKeepsTheDosLayoutUnlessAskedOrChosen) {
  write("in.csv", CSV);
  // As before: four digits, 01067 cut and said.
  ASSERT_EQ(run({"import", file("in.csv"), file("DOS.ADR")}), 0) << err.str();
  EXPECT_NE(err.str().find("„01067“ ist keine vierstellige Postleitzahl"), std::string::npos) << err.str();
  // The count takes in the header and the standard record, so two rows give 2 + 2 = 4.
  EXPECT_EQ(read("DOS.ADR").substr(0, 256), padTo(" 4"));
  // Skips the header and the standard record; the rows begin at the third record.
  EXPECT_EQ(read("DOS.ADR").substr(2 * 256),
            addressRecord({"", "", "Ost", "", "Weg 1", "D", "0106", "Dresden"}, AddressLayout::DOS) +
                addressRecord({"", "", "Berg", "", "Ring 1", "A", "1010", "Wien"}, AddressLayout::DOS));

  // Asked for: five digits taken whole, four for Austria too, nothing said.
  ASSERT_EQ(run({"import", "--plz", "5", file("in.csv"), file("FUENF.ADR")}), 0) << err.str();
  // The word PLZ stands in every report about that column, so its absence shows that neither
  // postcode was complained of.
  EXPECT_EQ(err.str().find("PLZ"), std::string::npos) << err.str();
  // The five-digit file differs in its header, which carries a mark, as well as in its records.
  // The blank record between them is the standard record, for which the import got no data.
  const std::string five =
      markedHeader(4) + padTo("") +
      addressRecord({"", "", "Ost", "", "Weg 1", "D", "01067", "Dresden"}, AddressLayout::FIVE_DIGIT) +
      addressRecord({"", "", "Berg", "", "Ring 1", "A", "1010", "Wien"}, AddressLayout::FIVE_DIGIT);
  EXPECT_EQ(read("FUENF.ADR"), five);

  // Chosen by the settings file of the new file's directory; --plz 4 overrules it.
  std::filesystem::create_directories(path("neu"));
  write("neu/ZPA.INI", "postleitzahl = 5\n");
  // No option here: the layout can come only from the settings file in neu, since the same command
  // without that file gave the DOS layout above.
  ASSERT_EQ(run({"import", file("in.csv"), file("neu/KUNDEN.ADR")}), 0) << err.str();
  EXPECT_EQ(read("neu/KUNDEN.ADR"), five);
  ASSERT_EQ(run({"import", "--plz=4", file("in.csv"), file("neu/ALT.ADR")}), 0) << err.str();
  EXPECT_EQ(read("neu/ALT.ADR"), read("DOS.ADR"));
}

// A postcode that fails the check is reported and the import still succeeds. The six-digit one is
// reported twice, once as no postcode and once for the digit that was cut off. The last row is the
// control and must not be mentioned.
TEST_F(Postcodes, FiveDigitPostcodesAreCheckedAsSuch) {
  write("in.csv",
        "Name,Straße,PLZ,Ort\n"
        "A,W,123,O\n"
        "B,W,123456,O\n"
        "C,W,12a45,O\n"
        "D,W,81925,O\n");
  ASSERT_EQ(run({"import", "--plz", "5", file("in.csv"), file("NEU.ADR")}), 0) << err.str();
  const std::string e = err.str();
  for (const char* report : {
           "Datensatz 1 (Zeile 2), Spalte 3 (PLZ): „123“ ist keine Postleitzahl aus vier oder fünf Ziffern",
           "Datensatz 2 (Zeile 3), Spalte 3 (PLZ): „123456“ ist keine Postleitzahl aus vier oder fünf "
           "Ziffern",
           "Datensatz 2 (Zeile 3), Spalte 3 (PLZ): auf 5 Zeichen gekürzt, es fehlt „6“",
           "Datensatz 3 (Zeile 4), Spalte 3 (PLZ): „12a45“ ist keine Postleitzahl aus vier oder fünf Ziffern",
       }) {
    EXPECT_NE(e.find(report), std::string::npos) << "missing: " << report << "\nin:\n" << e;
  }
  EXPECT_EQ(e.find("Zeile 5"), std::string::npos) << e;
  // Row 4 is the sixth record, after header and standard record, so it starts at 5 * 256. The 28
  // bytes are the postcode and the town, which follow each other without a gap: 5 cells and 23.
  EXPECT_EQ(read("NEU.ADR").substr(5 * 256 + 112, 28), padTo("81925O", 28));
}

TEST_F(Postcodes, ExportShowsFiveDigitsAndImportBringsTheFileBack) {
  write("in.csv", CSV);
  ASSERT_EQ(run({"import", "--plz", "5", file("in.csv"), file("FUENF.ADR")}), 0) << err.str();
  ASSERT_EQ(run({"export", file("FUENF.ADR"), "-o", file("out.csv")}), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const std::string csv = read("out.csv");
  EXPECT_NE(csv.find("\"\",\"\",\"Ost\",\"\",\"Weg 1\",\"D\",\"01067\",\"Dresden\""), std::string::npos)
      << csv;
  ASSERT_EQ(run({"import", "--plz", "5", file("out.csv"), file("ZURUECK.ADR")}), 0) << err.str();
  // The files can agree byte for byte although neither command was given --standard, because the
  // standard record is blank in both.
  EXPECT_EQ(read("ZURUECK.ADR"), read("FUENF.ADR"));
  ASSERT_EQ(run({"export", "--format", "vcard", file("FUENF.ADR"), "-o", file("out.vcf")}), 0) << err.str();
  EXPECT_NE(read("out.vcf").find(";01067;"), std::string::npos) << read("out.vcf");
}

// A mark the tool does not know stops the conversion but not the export: reading with a warning
// loses nothing, while a new file made from misread records would keep the mistake.
TEST_F(Postcodes, AnUnknownMarkIsSaidAndTheFileReadAsDos) {
  write("FREMD.ADR", padTo(padTo(" 3", 16) + "PLZ7") + padTo("") +
                         addressRecord({"", "", "Alt", "", "Weg", "D", "8000", "Ort"}, AddressLayout::DOS));
  ASSERT_EQ(run({"export", file("FREMD.ADR"), "-o", file("out.csv")}), 0) << err.str();
  EXPECT_NE(err.str().find("unbekannte Kennung; gelesen wie eine DOS-Adressdatei"), std::string::npos)
      << err.str();
  EXPECT_NE(read("out.csv").find("\"8000\",\"Ort\""), std::string::npos) << read("out.csv");
  // It is not converted: its records may be of a layout this program does not know.
  EXPECT_EQ(run({"convert", file("FREMD.ADR"), file("NEU.ADR")}), 1);
  EXPECT_FALSE(exists("NEU.ADR"));
}

// The fifth postcode digit takes a cell from the town, which goes from 24 cells to 23. A town that
// fills all 24 therefore loses its last letter, and that is reported.
TEST_F(Postcodes, ConvertMakesANewFiveDigitFileAndLeavesTheOldOne) {
  const std::vector<std::string> first = {"Herrn",          "Karl", "Schmidt", "",
                                          "Schloßallee 12", "D",    "8000",    "München"};
  const std::vector<std::string> second = {
      "Frau", "", "Lang", "", "Weg 2", "D", "6000", "Frankfurt am Main-Nieder"};  // the town's 24 cells full
  const std::string standard = addressRecord({"", "", "", "", "", "D"}, AddressLayout::DOS);
  // A record left beyond the count by a deletion is not carried over.
  const std::string old = padTo(" 4") + standard + addressRecord(first, AddressLayout::DOS) +
                          addressRecord(second, AddressLayout::DOS) + padTo("gelöscht");
  // The count of 4 covers header, standard record and the two addresses; the fifth record lies
  // beyond it and must not turn up in the new file.
  write("KUNDEN.ADR", old);
  ASSERT_EQ(run({"convert", file("KUNDEN.ADR"), file("NEU.ADR")}), 0) << err.str();
  EXPECT_EQ(read("KUNDEN.ADR"), old);
  EXPECT_EQ(read("NEU.ADR"),
            markedHeader(4) + addressRecord({"", "", "", "", "", "D"}, AddressLayout::FIVE_DIGIT) +
                addressRecord(first, AddressLayout::FIVE_DIGIT) +
                addressRecord({"Frau", "", "Lang", "", "Weg 2", "D", "6000", "Frankfurt am Main-Niede"},
                              AddressLayout::FIVE_DIGIT));
  EXPECT_NE(err.str().find(
                "Datensatz 2, Feld Ort: „Frankfurt am Main-Nieder“ auf 23 Zeichen gekürzt, es fehlt „r“"),
            std::string::npos)
      << err.str();
  // Both export alike but for the town that was cut.
  ASSERT_EQ(run({"export", file("KUNDEN.ADR"), "-o", file("alt.csv")}), 0);
  ASSERT_EQ(run({"export", file("NEU.ADR"), "-o", file("neu.csv")}), 0);
  std::string before = read("alt.csv");
  // Makes in the old export the one change that the conversion is allowed to make, so the rest of
  // the two exports must match to the byte.
  before.replace(before.find("Main-Nieder"), 11, "Main-Niede");
  EXPECT_EQ(read("neu.csv"), before);

  // Never in place, never over a file unasked, never twice.
  EXPECT_EQ(run({"convert", file("KUNDEN.ADR"), file("kunden.adr")}), 1);
  EXPECT_EQ(run({"convert", file("KUNDEN.ADR"), file("NEU.ADR")}), 1);
  EXPECT_EQ(run({"convert", file("NEU.ADR"), file("NOCHMAL.ADR")}), 1);
  EXPECT_NE(err.str().find("hat schon Platz für fünfstellige Postleitzahlen"), std::string::npos)
      << err.str();
  EXPECT_EQ(read("KUNDEN.ADR"), old);
  EXPECT_FALSE(exists("NOCHMAL.ADR"));
}

// Misuse of the command line ends with 2, while work that was understood but refused or failed
// ends with 1 in the tests above.
TEST_F(Postcodes, TheCommandLineTakesThePostcodeOptionOnlyWhereItMeansSomething) {
  write("in.csv", CSV);
  // A count of 2 is the smallest file, header and standard record without an address, so nothing
  // but the command line is there to complain of.
  write("K.ADR", padTo(" 2") + padTo(""));
  struct Case {
    std::vector<std::string> words;
    const char* problem;
  };
  for (const Case& c : std::vector<Case>{
           {{"import", "--plz", "6", file("in.csv"), file("N.ADR")}, "--plz kennt 4 und 5"},
           {{"import", "--plz", "5", file("in.csv"), file("N.ART")},
            "--plz gilt nur für import in eine Adressdatei"},
           {{"export", "--plz", "5", file("K.ADR")}, "--plz gilt nur für import in eine Adressdatei"},
           {{"convert", file("K.ADR")}, "convert braucht die alte Adressdatei"},
           {{"convert", file("K.ADR"), file("N.ART")}, "convert stellt nur Adressdateien (.ADR) um"},
           {{"convert", "--standard", file("K.ADR"), file("N.ADR")}, "convert kennt nur --force"},
       }) {
    // The words are in a vector, which run() does not take, so the tool is called directly and err
    // has to be cleared here.
    std::vector<std::string_view> views(c.words.begin(), c.words.end());
    err.str("");
    EXPECT_EQ(runDataTool(views, out, err), 2) << c.problem;
    EXPECT_NE(err.str().find(c.problem), std::string::npos) << err.str();
  }
  EXPECT_FALSE(exists("N.ADR"));
  EXPECT_FALSE(exists("N.ART"));
}

}  // namespace
}  // namespace zpa::daten::test
