// What German spreadsheets and address books write comes in right: their
// separator, their code page, their numbers and their column names; and the
// spreadsheet form of the export is what they read.

#include <string>
#include <vector>

#include "DatenFixture.h"
#include "daten/FieldMapping.h"
#include "daten/ImportedValues.h"
#include "daten/RecordLayout.h"
#include "daten/StandIn.h"

namespace zpa::daten::test {

namespace {

// What a record file holds, as the plain CSV export writes it: one line a record.
class SpreadsheetCsv : public DatenTest {
 protected:
  // The previous out.csv goes first, so what is read back can only come from this run. A failed
  // export is reported with EXPECT and not ASSERT, because ASSERT returns without a value and
  // cannot stand in a function that returns a string; the caller then goes on with whatever was
  // read.
  std::string exported(const std::string& name) {
    std::filesystem::remove(path("out.csv"));
    EXPECT_EQ(run({"export", file(name), "-o", file("out.csv")}), 0) << err.str();
    return read("out.csv");
  }
  // Options known only at run time are appended to the command, and the tool is called directly
  // with its two streams. The exit code is handed back unchecked, so that a test can also expect a
  // refusal.
  int import(const std::string& csv, const std::string& name, std::initializer_list<std::string> more = {}) {
    write("in.csv", csv);
    std::vector<std::string> words = {"import", file("in.csv"), file(name)};
    words.insert(words.end(), more);
    // The views point into the strings of words, so they are made after the last insert: a vector
    // that grows moves its strings and would leave them dangling.
    std::vector<std::string_view> views(words.begin(), words.end());
    // Both streams are emptied before the call; otherwise a search in err would also find what an
    // earlier import of the same test reported.
    out.str("");
    err.str("");
    return runDataTool(views, out, err);
  }
};

// Where both marks occur, the last one is the decimal mark: "1.234,56" loses its dot and gets a
// decimal point. A mark that repeats before groups of three is grouping, as in "1.234.567". A
// single dot as in "-1.234" could be either and stays. A currency sign goes but the decimal comma
// before it stays, "12,50 €" to "12,50". What does not fit the groups of three, such as "1.23.4",
// comes back unchanged, and so does a lone "€".
TEST(NumberGrouping, GermanAndEnglishThousandsAreTakenApart) {
  const struct {
    const char* text;
    const char* plain;
  } cases[] = {
      {"1.234,56", "1234.56"},  {"1,234.56", "1234.56"},    {"-1.234", "-1.234"},
      {"1.234.567", "1234567"}, {"12,50 €", "12,50"},       {"12,50 EUR", "12,50"},
      {"1.23.4", "1.23.4"},     {"12.34,5", "12.34,5"},     {"1,234,567.8", "1234567.8"},
      {"abc", "abc"},           {"1.234,5,6", "1.234,5,6"}, {"€", "€"},
  };
  for (const auto& c : cases) EXPECT_EQ(withoutGrouping(c.text), c.plain) << c.text;
}

// The same heading can lead to different fields by kind of file: "Art.-Nr." is the article number
// in an article file and nothing in an address file, while "PLZ" is the reverse. Case, "ss" for
// "ß", blanks, dots and hyphens must not matter, nor a prefix such as "Privat:". Headings that
// merely resemble a field, such as "Anzeigename" beside "Name", have to find none.
TEST(FieldNames, TheUsualNamesOfOtherProgramsFindTheirFields) {
  const struct {
    RecordKind kind;
    const char32_t* heading;
    const char* field;  // nullptr: none
  } cases[] = {
      {RecordKind::ADDRESS, U"Nachname", "Name"},
      {RecordKind::ADDRESS, U"FAMILIENNAME", "Name"},
      {RecordKind::ADDRESS, U"Last Name", "Name"},
      {RecordKind::ADDRESS, U"Postleitzahl", "PLZ"},
      {RecordKind::ADDRESS, U"Privat: PLZ", "PLZ"},
      {RecordKind::ADDRESS, U"Home ZipCode", "PLZ"},
      {RecordKind::ADDRESS, U"Postleitzahl geschäftlich", "PLZ"},
      {RecordKind::ADDRESS, U"Strasse", "Straße"},
      {RecordKind::ADDRESS, U"STRASSE", "Straße"},
      {RecordKind::ADDRESS, U"Privat: Straße", "Straße"},
      {RecordKind::ADDRESS, U"Stadt", "Ort"},
      {RecordKind::ADDRESS, U"Privat: Ort", "Ort"},
      {RecordKind::ADDRESS, U"Tel.", "Telefon"},
      {RecordKind::ADDRESS, U"Telefon privat", "Telefon"},
      {RecordKind::ADDRESS, U"Tel. privat", "Telefon"},
      {RecordKind::ADDRESS, U"Mobil-Tel.-Nr.", "Telefon"},
      {RecordKind::ADDRESS, U"Firma", "Zusatz"},
      {RecordKind::ADDRESS, U"Privat: Land", "Land"},
      {RecordKind::ADDRESS, U"Bemerkung1", "Bemerkung 1"},
      {RecordKind::ADDRESS, U"Notizen", "Bemerkung 1"},
      {RecordKind::ADDRESS, U"E-Mail", nullptr},
      {RecordKind::ADDRESS, U"Anzeigename", nullptr},
      {RecordKind::ADDRESS, U"Art.-Nr.", nullptr},
      {RecordKind::ARTICLE, U"Art.-Nr.", "Artikelnummer"},
      {RecordKind::ARTICLE, U"Artikel-Nr", "Artikelnummer"},
      {RecordKind::ARTICLE, U"VK-Preis", "Verkaufspreis"},
      {RecordKind::ARTICLE, U"Preis", "Verkaufspreis"},
      {RecordKind::ARTICLE, U"EK", "Einkaufspreis"},
      {RecordKind::ARTICLE, U"Bestand", "Lagerbestand"},
      {RecordKind::ARTICLE, U"Tel.", "Telefon"},
      {RecordKind::ARTICLE, U"PLZ", nullptr},
      {RecordKind::TEXT_BLOCK, U"Kürzel", "Name"},
  };
  for (const auto& c : cases) {
    const RecordFormat& format = recordFormat(c.kind);
    const int field = fieldOfHeading(format, c.heading);
    // A negative index means no field and must be caught before the cast: as std::size_t it would
    // become a huge number and read far outside the fields.
    const std::string name =
        field < 0 ? "" : std::string(format.fields[static_cast<std::size_t>(field)].name);
    // nullptr is turned into an empty string first, since a std::string must not be compared with
    // a null pointer.
    EXPECT_EQ(name, c.field == nullptr ? "" : c.field) << utf8(std::u32string_view(c.heading));
  }
}

// The literal for "Maßband" is broken after \xDF because a hex escape takes every hex digit that
// follows, and the "ba" of "band" would be read as part of it.
TEST_F(SpreadsheetCsv, AGermanSpreadsheetsArticleListComesInAsItSaysIt) {
  // Windows-1252, semicolons, CR LF; the first row with every text quoted as
  // some spreadsheets write it, the second as others do.
  const std::string csv =
      "\"Art.-Nr.\";\"Bezeichnung\";\"VK-Preis\";\"Bestand\"\r\n"
      "\"10001\";\"Ma\xDF"
      "band 2 m\";\"1.234,56\";\"12\"\r\n"
      "10002;Monitor 24\" Full HD;12,5;-3\r\n"
      "10003;Kabel;\"1.234,50 \x80\";0\r\n";
  ASSERT_EQ(import(csv, "A.ART"), 0) << err.str();
  const std::string reports = err.str();
  // The column counts characters of the raw line, quotes and separator included: "10001" with its
  // quotes fills 1 to 7, the semicolon is 8, the next quote 9, M and a are 10 and 11, and so ß is
  // 12.
  EXPECT_NE(reports.find("als Windows-1252 gelesen: Zeile 2, Spalte 12 steht das Byte 0xDF"),
            std::string::npos)
      << reports;
  // Byte 0x80 is the euro sign in Windows-1252. It stands in the price of the third article and
  // has to be taken off before the number is read, or that price would be reported here.
  EXPECT_EQ(reports.find("ist keine Zahl"), std::string::npos) << reports;
  EXPECT_EQ(reports.find("Codepage 437"), std::string::npos) << reports;
  const std::string csvOut = exported("A.ART");
  EXPECT_NE(csvOut.find("\"10001\",\"Maßband 2 m\",\"\",1234.56,"), std::string::npos) << csvOut;
  // A quote inside a field that does not begin with one is plain text, here the inch mark. It is
  // kept as one character and doubled by the export. The price 12,5 comes out with a point and two
  // decimals.
  EXPECT_NE(csvOut.find("\"10002\",\"Monitor 24\"\" Full HD\",\"\",12.50,"), std::string::npos) << csvOut;
  // The stock is followed directly by the first remark, which is empty; that pair of quotes ties
  // the match to the stock column and keeps the price 12.50 from matching.
  EXPECT_NE(csvOut.find(",12.00,\"\""), std::string::npos) << csvOut;
  EXPECT_NE(csvOut.find(",-3.00,\"\""), std::string::npos) << csvOut;
  EXPECT_NE(csvOut.find("\"10003\",\"Kabel\",\"\",1234.50,"), std::string::npos) << csvOut;
}

// Many columns compete for few fields here, so the choice must be made per record by what is
// filled, not once for the whole file. The last comma of the heading makes a 38th column without a
// name.
TEST_F(SpreadsheetCsv, ThunderbirdsAddressExportFillsTheAddressFields) {
  // Thunderbird's German export: every column of its address book, a comma
  // after the last one. The second contact has only a business address.
  const std::string heading =
      "Vorname,Nachname,Anzeigename,Spitzname,Primäre E-Mail-Adresse,Sekundäre E-Mail-Adresse,"
      "Messenger-Name,Tel. dienstlich,Tel. privat,Fax-Nummer,Pager-Nummer,Mobil-Tel.-Nr.,Privat: Adresse,"
      "Privat: Adresse 2,Privat: Ort,Privat: Bundesland,Privat: PLZ,Privat: Land,Dienstlich: Adresse,"
      "Dienstlich: Adresse 2,Dienstlich: Ort,Dienstlich: Bundesland,Dienstlich: PLZ,Dienstlich: Land,"
      "Arbeitstitel,Abteilung,Organisation,Webseite 1,Webseite 2,Geburtsjahr,Geburtsmonat,Geburtstag,"
      "Benutzerdef. 1,Benutzerdef. 2,Benutzerdef. 3,Benutzerdef. 4,Notizen,\r\n";
  const std::string csv =
      heading +
      "Max,Mustermann,Max Mustermann,,max@example.org,,,0471 99,0471 12 34 56,,,0170 1,Musterstraße 12,,"
      "Musterstadt,,4711,D,Werkstraße 1,,Werkstadt,,4712,D,,,Holzwurm KG,,,,,,,,,,Kunde seit 1990,\r\n"
      "Erika,Musterfrau,,,,,,0471 88,,,,0170 2,,,,,,,Am Markt 3,,Werkstadt,,4712,D,,,"
      "Buchhandlung am Markt,,,,,,,,,,,\r\n";
  ASSERT_EQ(import(csv, "K.ADR"), 0) << err.str();
  const std::string reports = err.str();
  EXPECT_NE(reports.find("Spalte 3 „Anzeigename“ ist kein Feld einer Adressdatei"), std::string::npos)
      << reports;
  EXPECT_NE(reports.find("Spalte 38 hat keinen Namen; sie wird übergangen"), std::string::npos) << reports;
  EXPECT_NE(reports.find("keine Spalte für Anrede, Briefanrede, Bemerkung 2; diese Felder bleiben leer"),
            std::string::npos)
      << reports;
  const std::string csvOut = exported("K.ADR");
  // Max has three numbers. The private one from column 9 wins over the business one from column 8,
  // so the order of the columns does not decide. His private address likewise wins over the one at
  // Werkstraße.
  EXPECT_NE(csvOut.find("\"\",\"Max\",\"Mustermann\",\"Holzwurm KG\",\"Musterstraße 12\",\"D\",\"4711\","
                        "\"Musterstadt\",\"\",\"0471 12 34 56\",\"Kunde seit 1990\",\"\""),
            std::string::npos)
      << csvOut;
  // Erika's private columns are empty, so her business address and business number step in, the
  // latter before the mobile number 0170 2.
  EXPECT_NE(
      csvOut.find("\"\",\"Erika\",\"Musterfrau\",\"Buchhandlung am Markt\",\"Am Markt 3\",\"D\",\"4712\","
                  "\"Werkstadt\",\"\",\"0471 88\",\"\",\"\""),
      std::string::npos)
      << csvOut;
}

TEST_F(SpreadsheetCsv, ALineBreakInAFieldIsOneBlankAndSaidSo) {
  const std::string csv =
      "Name;Ort;Bemerkung 1\r\n"
      "\"Müller\";\"Köln\";\"erste Zeile\r\nzweite\"\r\n"
      "\"Schmidt\";\"Bonn\";\"a\nb\rc\"\r\n";
  ASSERT_EQ(import(csv, "K.ADR"), 0) << err.str();
  const std::string reports = err.str();
  EXPECT_NE(
      reports.find("Datensatz 1 (Zeile 2), Spalte 3 (Bemerkung 1): ein Zeilenumbruch im Feld, durch ein "
                   "Leerzeichen ersetzt"),
      std::string::npos)
      << reports;
  // The second record begins on the fourth line.
  EXPECT_NE(reports.find("Datensatz 2 (Zeile 4), Spalte 3 (Bemerkung 1): 2 Zeilenumbrüche im Feld"),
            std::string::npos)
      << reports;
  // A break is reported once, as a break, and not a second time as a character the code page
  // lacks.
  EXPECT_EQ(reports.find("Codepage 437"), std::string::npos) << reports;
  const std::string csvOut = exported("K.ADR");
  EXPECT_NE(csvOut.find("\"erste Zeile zweite\""), std::string::npos) << csvOut;
  EXPECT_NE(csvOut.find("\"a b c\""), std::string::npos) << csvOut;
}

// Columns are named in three ways: by heading, by number ("2="), and by a heading that itself
// contains a comma. Both guesses the content invites would be wrong, so the options have to
// overrule them.
TEST_F(SpreadsheetCsv, TheCommandLineSaysWhatTheFileDoesNot) {
  // A file whose first line looks like commas and whose code page looks like UTF-8.
  const std::string csv = "Kunde;E-Mail;Wohnort,Land\r\n\xC3\xA4;x@y;Bonn,D\r\n";
  ASSERT_EQ(import(csv, "K.ADR",
                   {"--separator", ";", "--encoding", "windows-1252", "--column", "Kunde=Name", "--column",
                    "2=Bemerkung 2", "--column", "Wohnort,Land=Ort"}),
            0)
      << err.str();
  // The E-Mail column was given to Bemerkung 2 by its number, so it must no longer be reported as
  // a column without a field.
  EXPECT_EQ(err.str().find("E-Mail"), std::string::npos) << err.str();
  const std::string csvOut = exported("K.ADR");
  // "ä" in UTF-8 is "Ã¤" in Windows-1252, which code page 437 has as "A?".
  EXPECT_NE(csvOut.find("\"A?\",\"\",\"\",\"\",\"\",\"Bonn,D\""), std::string::npos) << csvOut;
  EXPECT_NE(csvOut.find("\"x@y\"\r\n"), std::string::npos) << csvOut;

  // Nothing after the equals sign means the column is left out. Nachname, which also stands for
  // the field Name, then supplies it, so B arrives and A does not.
  ASSERT_EQ(import("Name,Nachname,Ort\r\nA,B,C\r\n", "L.ADR", {"--column", "Name="}), 0) << err.str();
  EXPECT_NE(err.str().find("Spalte 1 „Name“ wird übergangen (--column)"), std::string::npos) << err.str();
  EXPECT_NE(exported("L.ADR").find("\"\",\"\",\"B\",\"\",\"\",\"\",\"\",\"C\""), std::string::npos);

  const struct {
    std::initializer_list<std::string> options;
    const char* report;
  } refused[] = {
      {{"--column", "Farbe=Name"}, "--column „Farbe“: keine solche Spalte in der ersten Zeile"},
      {{"--column", "Ort=Farbe"}, "--column: „Farbe“ ist kein Feld einer Adressdatei"},
  };
  // These options are well formed but do not fit the file or its fields. That shows only once the
  // heading is read, hence exit code 1, and no record file may be left behind.
  for (const auto& c : refused) {
    EXPECT_EQ(import("Name,Ort\r\nA,B\r\n", "M.ADR", c.options), 1) << c.report;
    EXPECT_NE(err.str().find(c.report), std::string::npos) << err.str();
    EXPECT_FALSE(exists("M.ADR"));
  }
  // Exit code 2 is for a command line that is wrong in itself, whatever the files hold. The two
  // calls below belong to it as well: a separator is no option of export, and "tabelle" is no
  // format of import.
  for (const char* bad : {"--separator=|", "--encoding=ebcdic", "--column=Name"}) {
    EXPECT_EQ(run({"import", file("in.csv"), file("N.ADR"), bad}), 2) << bad;
  }
  EXPECT_EQ(run({"export", file("K.ADR"), "--separator", ";"}), 2);
  EXPECT_EQ(run({"import", file("in.csv"), file("N.ADR"), "--format", "tabelle"}), 2);
}

TEST_F(SpreadsheetCsv, TheSpreadsheetFormIsSemicolonsDecimalCommaAndTextThatStaysText) {
  // Three records in all: the header, a blank standard record and the one article.
  std::string records = headerRecord(256, 3) + std::string(256, ' ');
  std::string article(256, ' ');
  // Each text is as long as the stretch it replaces (5, 8 and 6 bytes), so the record stays at 256
  // bytes and the later fields keep their offsets.
  article.replace(0, 5, "00815");
  article.replace(8, 8, "=1+1 \"A\"");
  article.replace(59, 6, "1234.5");
  records += article;
  write("A.ART", records);
  ASSERT_EQ(run({"export", file("A.ART"), "--format", "tabelle", "-o", file("a.csv")}), 0) << err.str();
  const std::string csv = read("a.csv");
  // The UTF-8 byte order mark comes before the first heading, which is why the comparison below
  // starts at byte 3 and takes 3 off the length.
  EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(csv.substr(3, csv.find("\r\n") - 3),
            "\"Artikelnummer\";\"Bezeichnung\";\"Warengruppe\";\"Verkaufspreis\";\"Einkaufspreis\";"
            "\"Lieferant\";\"Bestellnummer\";\"Telefon\";\"Mindestbestand\";\"Lagerbestand\";"
            "\"Bemerkung 1\";\"Bemerkung 2\";\"Bemerkung 3\"");
  // A word joiner (U+2060) keeps 00815 and the formula text.
  EXPECT_NE(csv.find("\r\n\"\xE2\x81\xA0"
                     "00815\";\"\xE2\x81\xA0=1+1 \"\"A\"\"\";\"\";\"1234,5\";\"\";"),
            std::string::npos)
      << csv;
  EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
}

}  // namespace

}  // namespace zpa::daten::test
