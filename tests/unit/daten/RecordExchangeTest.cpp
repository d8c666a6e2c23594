// Record files out and in: the layouts and header agree with the record engine,
// export then import gives the file back byte for byte, and every value that
// does not fit is reported with its place.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>

#include "DatenFixture.h"
#include "DemoFiles.h"
#include "codepage/Cp437.h"
#include "daten/RecordLayout.h"
#include "platform/DirectoryLock.h"
#include "platform/Disk.h"
#include "records/RecordFile.h"

namespace zpa::daten::test {
namespace {

// The tool and the record engine each have their own table of fields. The tool writes by one and
// the engine reads by the other, so an offset or width changed in only one of them would shift
// data without any error.
TEST(RecordLayout, AgreesWithTheRecordEngine) {
  for (const RecordKind kind : {RecordKind::ADDRESS, RecordKind::ARTICLE, RecordKind::TEXT_BLOCK}) {
    const RecordFormat& format = recordFormat(kind);
    EXPECT_EQ(format.length, recordLength(kind));
    EXPECT_EQ(format.extension, recordExtension(kind));
    const auto layout = fieldLayout(kind);
    // Must stop the test on a mismatch, as the loop below uses one index for both tables.
    ASSERT_EQ(format.fields.size(), layout.size());
    for (std::size_t i = 0; i < layout.size(); ++i) {
      EXPECT_EQ(format.fields[i].offset, layout[i].offset);
      EXPECT_EQ(format.fields[i].width, layout[i].width);
    }
  }
  // The number is written after one blank and the rest of the 256 bytes is blank: 3 + 253.
  EXPECT_EQ(headerRecord(256, 12), " 12" + std::string(253, ' '));
}

// Only the last part of the path counts, so the dot in dir.x does no harm. A name that is nothing
// but the extension, or has no dot, gives no kind.
TEST(RecordLayout, KindFromTheExtensionWithoutRegardToCase) {
  EXPECT_EQ(kindOfFile("KUNDEN.ADR"), RecordKind::ADDRESS);
  EXPECT_EQ(kindOfFile("dir.x/artikel.art"), RecordKind::ARTICLE);
  EXPECT_EQ(kindOfFile("B.Tbs"), RecordKind::TEXT_BLOCK);
  EXPECT_FALSE(kindOfFile("KUNDEN.csv"));
  EXPECT_FALSE(kindOfFile(".ADR"));
  EXPECT_FALSE(kindOfFile("ADR"));
}

// The normal form has a point, exactly the asked number of decimals, at least one digit before the
// point and no plus sign. Halves are rounded away from zero, 1.505 to 1.51 and -2.345 to -2.35,
// and the carry may add a digit, 99.995 to 100.00. Zero loses its minus sign. Dropping zeros, as
// in 1.500, does not count as rounding. A point together with a comma is refused, not guessed to
// be a thousands mark.
TEST(RecordLayout, NumbersTakeTheFormsNormalForm) {
  const struct {
    const char* text;
    const char* normal;  // nullptr: no number
    bool rounded;
  } cases[] = {{"12.50", "12.50", false}, {"12.5", "12.50", false},     {"12", "12.00", false},
               {"12,5", "12.50", false},  {".5", "0.50", false},        {"-3", "-3.00", false},
               {"-0", "0.00", false},     {"007.10", "7.10", false},    {"1.500", "1.50", false},
               {"+7", "7.00", false},     {"+,5", "0.50", false},       {"5.", "5.00", false},
               {"1.505", "1.51", true},   {"0.005", "0.01", true},      {"0.0049", "0.00", true},
               {"-2.345", "-2.35", true}, {"-0.004", "0.00", true},     {"99.995", "100.00", true},
               {"9.9999", "10.00", true}, {"1.234,50", nullptr, false}, {"abc", nullptr, false},
               {"1 2", nullptr, false},   {"-", nullptr, false},        {"+", nullptr, false},
               {".", nullptr, false},     {"+-1", nullptr, false},      {"1e5", nullptr, false}};
  for (const auto& c : cases) {
    const auto normal = normalNumber(c.text, 2);
    if (c.normal == nullptr) {
      EXPECT_FALSE(normal) << c.text;
    } else {
      ASSERT_TRUE(normal) << c.text;
      EXPECT_EQ(normal->text, c.normal) << c.text;
      EXPECT_EQ(normal->rounded, c.rounded) << c.text;
    }
  }
  // Whole numbers, as a field with no decimals has them.
  EXPECT_EQ(normalNumber("0.5", 0).value().text, "1");
  EXPECT_EQ(normalNumber("-007", 0).value().text, "-7");
}

class RecordExchange : public DatenTest {
 protected:
  // Export with the standard record, import that again: the same bytes, from
  // the plain CSV as from the spreadsheet form.
  void expectRoundTrip(const std::string& name, const std::string& bytes) {
    write(name, bytes);
    // Both forms are read back by the same import command, which is not told which of them it
    // gets.
    for (const char* form : {"csv", "tabelle"}) {
      ASSERT_EQ(run({"export", file(name), "--standard", "--format", form, "-o", file("out.csv")}), 0)
          << err.str();
      // The copy keeps the extension, because import takes the kind of record from the name of the
      // target.
      const std::string copy = "COPY" + name.substr(name.find('.'));
      ASSERT_EQ(run({"import", file("out.csv"), file(copy), "--standard"}), 0) << err.str();
      EXPECT_EQ(read(copy), bytes) << name << " " << form << "\n" << err.str();
      // The second form uses the same names again, and without --force a command refuses a target
      // that exists.
      std::filesystem::remove(path("out.csv"));
      std::filesystem::remove(path(copy));
    }
  }
};

TEST_F(RecordExchange, TheDemoFilesComeBackByteForByte) {
  for (const auto& demo : tools::demoFiles()) {
    // Demo files that are not record files have no kind and are passed over.
    if (kindOfFile(demo.name)) expectRoundTrip(demo.name, demo.bytes);
  }
}

TEST_F(RecordExchange, EveryCodePage437CharacterComesBack) {
  // Bytes 1-255 spread over the fields of each kind; byte 0 is no character
  // (the screen shows it as a blank). The header counts a second data record
  // with a number field left empty.
  for (const RecordKind kind : {RecordKind::ADDRESS, RecordKind::ARTICLE, RecordKind::TEXT_BLOCK}) {
    const RecordFormat& format = recordFormat(kind);
    const auto length = static_cast<std::size_t>(format.length);
    std::string all;
    for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::string records;
    std::size_t used = 0;
    // Adds records until all 255 characters have found a place, so a kind with short records
    // simply gets more of them.
    while (used < all.size()) {
      std::string record(length, ' ');
      for (const FieldInfo& field : format.fields) {
        const auto width = static_cast<std::size_t>(field.width);
        if (field.decimals >= 0) {
          // A number field takes none of the characters: text there would be reported and handled
          // as no number, so it gets a valid one already in its normal form.
          record.replace(static_cast<std::size_t>(field.offset), 5, "12.50");
          continue;
        }
        // Once the characters have run out, used equals the size and the part is empty; the fields
        // left over stay blank. The min keeps the start within the string, since substr throws
        // beyond its end.
        const std::string part =
            all.substr(std::min(used, all.size()), width - 1);  // one blank stays at the end
        record.replace(static_cast<std::size_t>(field.offset), part.size(), part);
        used += part.size();
      }
      records += record;
    }
    // The 2 stands for the header and the standard record.
    const auto count = static_cast<std::int16_t>(2 + records.size() / length);
    std::string standard(length, ' ');
    // Marks the standard record with text of its own, so that it cannot be mistaken for a blank
    // one or for a data record.
    standard.replace(static_cast<std::size_t>(format.fields[0].offset), 3, cp437("§äß"));
    expectRoundTrip(std::string("ALLE") + std::string(format.extension),
                    headerRecord(format.length, count) + standard + records);
  }
}

// Reads the imported file with the engine's own reader and not with the tool's export, where a
// mistake made the same way in both directions would cancel out.
TEST_F(RecordExchange, TheRecordEngineReadsWhatImportWrites) {
  write("in.csv",
        "Name,Vorname,PLZ,Ort,Straße,Briefanrede\r\n"
        "\"Müller\",Jürgen,0815,Köln,Domplatz 1,\"Sehr geehrter Herr Müller,\"\r\n"
        "Öztürk,Ayşe,1234,Berlin,\"Allee 2, Hinterhaus\",\r\n");
  ASSERT_EQ(run({"import", file("in.csv"), file("NEU.ADR")}), 0) << err.str();
  // Header, standard record and two rows, at 256 bytes each.
  EXPECT_EQ(read("NEU.ADR").size(), 4u * 256);

  Disk disk(path(""));
  RecordFile records(disk);
  ASSERT_EQ(records.open(RecordKind::ADDRESS, "NEU.ADR"), 0);
  ASSERT_EQ(records.readHeader(), 0);
  EXPECT_EQ(records.lastRecord, 4);
  // Records count from 1, the header being 1 and the standard record 2, so the first row is record
  // 3.
  ASSERT_EQ(records.readRecord(3), 0);
  // The engine gives a field at its full width: six letters and 14 blanks make the 20 cells of the
  // name.
  EXPECT_EQ(records.fields[2], cp437("Müller") + std::string(14, ' '));
  EXPECT_EQ(records.fields[6], "0815");
  EXPECT_EQ(records.fields[8].substr(0, 26), cp437("Sehr geehrter Herr Müller,"));
  ASSERT_EQ(records.readRecord(4), 0);
  EXPECT_EQ(records.fields[1].substr(0, 5), "Ayse ");  // ş is not in code page 437
  EXPECT_EQ(records.fields[4].substr(0, 20), "Allee 2, Hinterhaus ");
  records.closeReadOnly();
  EXPECT_NE(err.str().find("Datensatz 2 (Zeile 3), Spalte 2 (Vorname): „ş“ (U+015F) gibt es in Codepage 437 "
                           "nicht; ersetzt durch „s“"),
            std::string::npos)
      << err.str();
}

TEST_F(RecordExchange, DecomposedLettersAreImportedAsTheLetterTheyMake) {
  // As macOS writes them: "u" U+0308 for "ü". Field widths count the letter once.
  write("in.csv",
        "Anrede,Vorname,Name,Straße,PLZ,Ort\r\n"
        "Herrn,Ju\xCC\x88rgen,Mu\xCC\x88ller-Lu\xCC\x88"
        "denscheid-Ba\xCC\x88r,"
        "Rue de l'E\xCC\x81glise,1234,Sa\xCC\x83o Jose\xCC\x81\r\n"
        "Frau,Ays\xCC\xA7"
        "e,O\xCC\x88ztu\xCC\x88rk,Weg 1,1234,x\xCC\x88\r\n");
  ASSERT_EQ(run({"import", file("in.csv"), file("NFD.ADR")}), 0) << err.str();
  const std::string bytes = read("NFD.ADR");
  // Cuts a field out of the raw bytes. The record number counts from 1 with the header, so record
  // 3, the first row, starts at 2 * 256.
  const auto field = [&bytes](long record, int i) {
    const FieldLayout& f = AddressRecord::FIELDS[static_cast<std::size_t>(i)];
    return bytes.substr(static_cast<std::size_t>((record - 1) * 256 + f.offset),
                        static_cast<std::size_t>(f.width));
  };
  EXPECT_EQ(field(3, 1), cp437("Jürgen") + std::string(14, ' '));
  // The name has 22 letters once each mark is joined to its base. The first 20 end in B, and the
  // two that are missing are reported as letters, not as bases and marks.
  EXPECT_EQ(field(3, 2), cp437("Müller-Lüdenscheid-B"));
  EXPECT_EQ(field(3, 4).substr(0, 18), cp437("Rue de l'Église   "));
  EXPECT_EQ(field(3, 7).substr(0, 9), "Sao Jos\x82 ");
  EXPECT_EQ(field(4, 1).substr(0, 5), "Ayse ");
  EXPECT_EQ(field(4, 2).substr(0, 7), cp437("Öztürk "));
  // There is no single letter for x with two dots, so the x stays and the mark alone is replaced
  // by a question mark. The report accordingly names only the mark.
  EXPECT_EQ(field(4, 7).substr(0, 3), "x? ");
  const std::string e = err.str();
  for (const char* report : {
           "Datensatz 1 (Zeile 2), Spalte 3 (Name): auf 20 Zeichen gekürzt, es fehlt „är“",
           "Datensatz 1 (Zeile 2), Spalte 6 (Ort): „ã“ (U+0061 U+0303) gibt es in Codepage 437 nicht; "
           "ersetzt durch „a“",
           "Datensatz 2 (Zeile 3), Spalte 2 (Vorname): „ş“ (U+0073 U+0327) gibt es in Codepage 437 nicht; "
           "ersetzt durch "
           "„s“",
           "Datensatz 2 (Zeile 3), Spalte 6 (Ort): „\xCC\x88“ (U+0308) gibt es in Codepage 437 nicht; "
           "ersetzt durch „?“",
       }) {
    EXPECT_NE(e.find(report), std::string::npos) << "missing: " << report << "\nin:\n" << e;
  }
  // Nothing else: the letters that code page 437 has are no fault.
  EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 5) << e;
}

// A bad value and a bad row are treated differently. A value that does not fit is cut or replaced
// and its row is written; a row whose number of fields differs from the heading is skipped whole,
// as its values could belong to other columns. The column given for such a row is that of the
// first missing field, 4 of 7, or of the first surplus one, 8.
TEST_F(RecordExchange, EveryValueThatDoesNotFitIsReportedWithItsPlace) {
  write("in.csv",
        "Anrede,Name,Straße,PLZ,Ort,Telefon,Unbekannt\n"
        "Herrn,Mustermann,Eine Straße mit einem sehr langen Namen 1,12345,Köln,,x\n"
        "Frau,Beispiel,Weg 2,D-12,Ort,\"0711 €\",y\n"
        "Herrn,zu,wenig\n"
        "Herrn,,Weg 3,1234,Ort,,z,zuviel\n"
        "Herrn,Ohne,Weg 4,,Ort,,\n");
  ASSERT_EQ(run({"import", file("in.csv"), file("NEU.ADR")}), 0) << err.str();
  const std::string e = err.str();
  for (const char* report : {
           "Spalte 7 „Unbekannt“ ist kein Feld einer Adressdatei; sie wird übergangen",
           "keine Spalte für Vorname, Zusatz, Land, Briefanrede, Bemerkung 1, Bemerkung 2; diese Felder "
           "bleiben leer",
           "Datensatz 1 (Zeile 2), Spalte 3 (Straße): auf 30 Zeichen gekürzt, es fehlt „gen Namen 1“",
           "Datensatz 1 (Zeile 2), Spalte 4 (PLZ): „12345“ ist keine vierstellige Postleitzahl",
           "Datensatz 1 (Zeile 2), Spalte 4 (PLZ): auf 4 Zeichen gekürzt, es fehlt „5“",
           "Datensatz 2 (Zeile 3), Spalte 4 (PLZ): „D-12“ ist keine vierstellige Postleitzahl",
           "Datensatz 2 (Zeile 3), Spalte 6 (Telefon): „€“ (U+20AC) gibt es in Codepage 437 nicht; ersetzt "
           "durch „EUR“",
           "Zeile 4, Spalte 4: 3 Felder, die Kopfzeile hat 7; die Zeile wird übergangen",
           "Zeile 5, Spalte 8: 8 Felder, die Kopfzeile hat 7; die Zeile wird übergangen",
       }) {
    EXPECT_NE(e.find(report), std::string::npos) << "missing: " << report << "\nin:\n" << e;
  }
  // Rows 2, 3 and 6 are written; the empty postcode of row 6 is no fault.
  EXPECT_EQ(read("NEU.ADR").substr(0, 3), " 5 ");
  EXPECT_EQ(e.find("Zeile 6"), std::string::npos) << e;
  // The telephone field is 14 wide: "0711 EUR" fits.
  EXPECT_EQ(read("NEU.ADR").substr(3 * 256 + 180, 14), "0711 EUR      ");
}

// Numbers are stored left-aligned in their normal form. A text in a number field is kept as text
// if it fits, so the export meets it again: it then writes the value in quotes and reports it,
// whereas real numbers are written without quotes.
TEST_F(RecordExchange, ArticleNumbersAreNumbersOutAndNormalisedIn) {
  write("in.csv",
        "Artikelnummer,Bezeichnung,Verkaufspreis,Einkaufspreis,Lieferant,Lagerbestand\n"
        "1,Papier,\"12,5\",8,Muster,\n"
        "2,Stifte,1.505,abc,Muster,3\n");
  ASSERT_EQ(run({"import", file("in.csv"), file("A.ART")}), 0) << err.str();
  const std::string bytes = read("A.ART");
  // The two prices lie side by side with 8 cells each, so one comparison covers both, including
  // the blanks that fill them up.
  EXPECT_EQ(bytes.substr(2 * 256 + 59, 16), "12.50   8.00    ");
  EXPECT_EQ(bytes.substr(2 * 256 + 136, 8), "        ");  // empty stays empty
  EXPECT_EQ(bytes.substr(3 * 256 + 136, 8), "3.00    ");
  EXPECT_NE(err.str().find(
                "Datensatz 2 (Zeile 3), Spalte 3 (Verkaufspreis): „1.505“ hat mehr als 2 Dezimalstellen; auf "
                "„1.51“ gerundet"),
            std::string::npos)
      << err.str();

  ASSERT_EQ(run({"export", file("A.ART"), "-o", file("out.csv")}), 0);
  const std::string csv = read("out.csv");
  EXPECT_NE(csv.find("\"1\",\"Papier\",\"\",12.50,8.00,\"Muster\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find(",\"abc\","), std::string::npos) << csv;
  EXPECT_NE(err.str().find("Datensatz 2, Feld Einkaufspreis: „abc“ ist keine Zahl; als Text ausgegeben"),
            std::string::npos)
      << err.str();
}

// A number that has been cut looks like a valid one: 123456789.00 cut to 8 cells would read
// 12345678. So it is left out and reported. The width is measured on the normal form, not on what
// was typed: 99999.995 rounds up to 100000.00, one cell too many, while +00012345.6 shrinks to
// 12345.60 and just fits. Text that is no number is kept if it fits and is left out, not cut, if
// it does not.
TEST_F(RecordExchange, ANumberTooWideForItsFieldIsLeftOutNotCut) {
  // Mindestbestand: 8 characters at byte 128 of an article.
  const struct {
    const char* typed;
    const char* stored;
    const char* report;  // nullptr: none
  } cases[] = {
      {"123456789", "        ",
       "„123456789“ ist für das Feld zu groß: „123456789.00“ hat 12 Zeichen, das Feld 8; nicht übernommen, "
       "das "
       "Feld bleibt leer"},
      {"123456.5", "        ", "„123456.5“ ist für das Feld zu groß: „123456.50“ hat 9 Zeichen, das Feld 8"},
      {"-1234567", "        ", "„-1234567“ ist für das Feld zu groß: „-1234567.00“ hat 11 Zeichen"},
      {"99999.995", "        ", "„99999.995“ ist für das Feld zu groß: „100000.00“ hat 9 Zeichen"},
      {"12345.67", "12345.67", nullptr},
      {"-1234.5", "-1234.50", nullptr},
      {"+00012345.6", "12345.60", nullptr},
      {"0.005", "0.01    ", "„0.005“ hat mehr als 2 Dezimalstellen; auf „0.01“ gerundet"},
      {"-2.344", "-2.34   ", "„-2.344“ hat mehr als 2 Dezimalstellen; auf „-2.34“ gerundet"},
      {"1.500", "1.50    ", nullptr},
      {"+7", "7.00    ", nullptr},
      {"\"+0,5\"", "0.50    ", nullptr},
      {"+-1", "+-1     ", "„+-1“ ist keine Zahl; als Text übernommen, zPA rechnet damit nicht richtig"},
      {"123456789 Stück", "        ",
       "„123456789 Stück“ ist keine Zahl und für das Feld (8 Zeichen) zu lang; nicht übernommen, das Feld "
       "bleibt leer"},
  };
  std::string csv = "Artikelnummer,Bezeichnung,Mindestbestand\r\n";
  // What was typed goes in as it stands; a case with a decimal comma therefore brings its own
  // quotes, or it would become two fields.
  for (const auto& c : cases) csv += std::string("1,A,") + c.typed + "\r\n";
  write("in.csv", csv);
  ASSERT_EQ(run({"import", file("in.csv"), file("N.ART")}), 0) << err.str();
  const std::string bytes = read("N.ART");
  const std::string e = err.str();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // Case 0 is the third record, after the header and the standard record.
    EXPECT_EQ(bytes.substr((i + 2) * 256 + 128, 8), c.stored) << c.typed;
    const std::string where = "Datensatz " + std::to_string(i + 1) + " (Zeile " + std::to_string(i + 2) +
                              "), Spalte 3 (Mindestbestand): ";
    if (c.report == nullptr) {
      // The place alone is looked for, which rules out a report of whatever kind about this value.
      EXPECT_EQ(e.find(where), std::string::npos) << c.typed << "\n" << e;
    } else {
      EXPECT_NE(e.find(where + c.report), std::string::npos) << c.typed << "\n" << e;
    }
  }
  // No value in this file may have been cut, whatever else was reported.
  EXPECT_EQ(e.find("gekürzt"), std::string::npos) << e;
}

// Export is the stricter side: it writes a number as it is stored, 0.005 with all three decimals,
// while import rounds the same text to 0.01. The decimal comma is where they differ: export
// reports 12,50 as no number and quotes it, and import still takes it as 12.50. Text that is a
// number to neither must pass through unchanged.
TEST_F(RecordExchange, ImportAndExportTakeTheSameTextsForNumbers) {
  // What export writes as a number, import takes as one, and the other way
  // round; import also takes the decimal comma of a German spreadsheet.
  const struct {
    const char* stored;
    const char* written;  // the CSV field
    const char* imported;
    bool number;  // to export
    bool importsAsNumber;
  } cases[] = {
      {"12.50", "12.50", "12.50   ", true, true},
      {"0.005", "0.005", "0.01    ", true, true},
      {"+7", "+7", "7.00    ", true, true},
      {"-3", "-3", "-3.00   ", true, true},
      {"12,50", "\"12,50\"", "12.50   ", false, true},  // zPA reads 12 of it
      {"abc", "\"abc\"", "abc     ", false, false},
  };
  // The file is put together by hand, because import would normalise or refuse some of the stored
  // texts that are wanted here.
  std::string records =
      headerRecord(256, static_cast<std::int16_t>(2 + std::size(cases))) + std::string(256, ' ');
  for (const auto& c : cases) {
    std::string record(256, ' ');
    record.replace(0, 1, "1");
    record.replace(8, 1, "A");
    // The view gives the length of the text without its terminating null, so just that many blanks
    // are replaced and the record keeps its 256 bytes.
    record.replace(128, std::string_view(c.stored).size(), c.stored);
    records += record;
  }
  write("A.ART", records);
  ASSERT_EQ(run({"export", file("A.ART"), "-o", file("a.csv")}), 0) << err.str();
  // Copied at once, because the next run() clears err.
  const std::string exportReports = err.str();
  const std::string csv = read("a.csv");
  ASSERT_EQ(run({"import", file("a.csv"), file("B.ART")}), 0) << err.str();
  const std::string importReports = err.str();
  const std::string bytes = read("B.ART");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // The six empty fields before it place the value in column 9 of the export, so the same text
    // elsewhere in the file does not count.
    EXPECT_NE(csv.find(std::string(",\"\",\"\",\"\",\"\",\"\",\"\",") + c.written + ",\"\",\"\""),
              std::string::npos)
        << c.stored << "\n"
        << csv;
    const std::string record = "Datensatz " + std::to_string(i + 1) + ", Feld Mindestbestand: ";
    // One comparison for both directions: a number must have no report, and what is no number must
    // have one.
    EXPECT_EQ(exportReports.find(record + "„" + c.stored + "“ ist keine Zahl") == std::string::npos, c.number)
        << c.stored << "\n"
        << exportReports;
    const std::string row = "Datensatz " + std::to_string(i + 1) + " (Zeile " + std::to_string(i + 2) +
                            "), Spalte 9 (Mindestbestand): „";
    EXPECT_EQ(importReports.find(row + c.stored + "“ ist keine Zahl") == std::string::npos, c.importsAsNumber)
        << c.stored << "\n"
        << importReports;
    EXPECT_EQ(bytes.substr((i + 2) * 256 + 128, 8), c.imported) << c.stored;
  }
}

// With --standard the first row after the heading is the standard record. If that row cannot be
// used, the next one must not move up into its place: MfG stays the first data record and the
// standard record stays blank.
TEST_F(RecordExchange, AnUnreadableFirstRowLeavesTheStandardRecordEmpty) {
  write("in.csv", "Name,Text\nzu,viele,Felder\nMfG,Mit freundlichen Grüßen\n");
  ASSERT_EQ(run({"import", file("in.csv"), file("B.TBS"), "--standard"}), 0) << err.str();
  EXPECT_NE(err.str().find("Zeile 2, Spalte 3: 3 Felder, die Kopfzeile hat 2; die Zeile wird übergangen, der "
                           "Standardsatz bleibt leer"),
            std::string::npos)
      << err.str();
  const std::string bytes = read("B.TBS");
  // Header, the blank standard record and one row.
  EXPECT_EQ(bytes.substr(0, 3), " 3 ");
  // Records of this kind are 78 bytes long, so the standard record is bytes 78 to 155 and the
  // first row starts at 156.
  EXPECT_EQ(bytes.substr(78, 78), std::string(78, ' '));
  EXPECT_EQ(bytes.substr(156, 5), "MfG  ");
}

// The columns stand in the reverse order of the fields, in other case, and after a byte order mark
// that must not become part of the first name. Both fields are named, so there is nothing to
// report.
TEST_F(RecordExchange, ColumnsAreFoundByNameInAnyOrderAndCase) {
  write("in.csv", "\xEF\xBB\xBFtext,NAME\r\nMit freundlichen Grüßen,MfG\r\n");
  ASSERT_EQ(run({"import", file("in.csv"), file("B.TBS")}), 0) << err.str();
  EXPECT_EQ(read("B.TBS").substr(156, 5 + 23), "MfG  " + cp437("Mit freundlichen Grüßen"));
  EXPECT_EQ(err.str(), "");
}

// Some of these faults show only after good rows have been read. The target must not appear even
// then, so an import may not put its file in place before the whole input has been read.
TEST_F(RecordExchange, BadCsvWritesNothing) {
  const struct {
    const char* name;
    std::string csv;
    const char* report;
  } cases[] = {
      {"empty", "", "ist leer"},
      {"no heading", "Müller,Köln\n", "die erste Zeile nennt kein Feld einer Adressdatei"},
      {"open quote", "Name,Ort\nA,\"B\n", "Zeile 2, Spalte 3: das Anführungszeichen wird bis zum Dateiende"},
      {"utf-8, then not", "Name,Ort\nMüller,K\xF6ln\n",
       "Zeile 2, Spalte 9: das Byte 0xF6 ist kein UTF-8, der Text davor aber schon"},
      {"stray mark", "Name,Ort\nA,B\n\xEF\xBB\xBFName,Ort\n", "Zeile 3, Spalte 1: ein Byte-Order-Mark"},
      {"twice", "Name,Ort,Name\nA,B,C\n", "Spalte 3: das Feld Name steht schon in Spalte 1"},
  };
  for (const auto& c : cases) {
    write("in.csv", c.csv);
    EXPECT_EQ(run({"import", file("in.csv"), file("NEU.ADR")}), 1) << c.name;
    EXPECT_NE(err.str().find(c.report), std::string::npos) << c.name << ": " << err.str();
    EXPECT_NE(err.str().find("NEU.ADR: nichts geschrieben"), std::string::npos)
        << c.name << ": " << err.str();
    // Hidden names are listed too, so this also shows that no temporary file was left.
    EXPECT_EQ(names(), std::vector<std::string>{"in.csv"}) << c.name;
  }
}

// The header's count is a signed 16-bit number, at most 32767. Header and standard record take two
// of these, which leaves 32765 rows.
TEST_F(RecordExchange, MoreRowsThanAFileHoldsWriteNothing) {
  std::string csv = "Name,Text\n";
  for (int i = 0; i < 32766; ++i) csv += "N,Text\n";
  write("in.csv", csv);
  EXPECT_EQ(run({"import", file("in.csv"), file("V.TBS")}), 1);
  EXPECT_NE(err.str().find("Zeile 32767, Spalte 1: mehr als 32765 Datensätze fasst eine zPA-Datei nicht"),
            std::string::npos)
      << err.str();
  EXPECT_FALSE(exists("V.TBS"));
  // One row fewer fits exactly.
  csv.resize(csv.size() - 7);
  write("in.csv", csv);
  EXPECT_EQ(run({"import", file("in.csv"), file("V.TBS")}), 0) << err.str();
  EXPECT_EQ(read("V.TBS").substr(0, 7), " 32767 ");
  EXPECT_EQ(read("V.TBS").size(), 32767u * 78);
}

// The header's count is held against the real size before any output is made. In the last case 4
// records need 1024 bytes, and the file has 3 * 256 + 3 = 771. A count below 2 is refused because
// header and standard record are counted themselves.
TEST_F(RecordExchange, DamagedRecordFilesAreRefusedBeforeAnythingIsWritten) {
  const std::string blank(256, ' ');
  const struct {
    const char* name;
    std::string bytes;
    const char* report;
  } cases[] = {
      {"empty", "", "ist leer"},
      {"short", " 2", "ist mit 2 Bytes kürzer als ein Satz (256 Bytes)"},
      {"no count", blank + blank, "Satz 1 (der Kopfsatz) nennt keine Satzanzahl"},
      {"count too small", headerRecord(256, 1) + blank, "der Kopfsatz nennt 1 Satz"},
      {"cut off", headerRecord(256, 4) + blank + blank + "abc",
       "der Kopfsatz nennt 4 Sätze zu 256 Bytes, die Datei hat aber nur 771 Bytes"},
  };
  for (const auto& c : cases) {
    write("K.ADR", c.bytes);
    EXPECT_EQ(run({"export", file("K.ADR"), "-o", file("out.csv")}), 1) << c.name;
    EXPECT_NE(err.str().find(c.report), std::string::npos) << c.name << ": " << err.str();
    EXPECT_EQ(names(), std::vector<std::string>{"K.ADR"}) << c.name;
  }
  // Records past the count (left by deletions) are not data; a short one there is no fault.
  write("K.ADR", headerRecord(256, 2) + blank + std::string(100, 'x'));
  EXPECT_EQ(run({"export", file("K.ADR"), "-o", file("out.csv")}), 0) << err.str();
  // The x bytes lie beyond the count of 2, so none may reach the export.
  EXPECT_EQ(read("out.csv").find('x'), std::string::npos);
}

// Walks through the refusals in order, and after each one checks that the file in question still
// has its old bytes.
TEST_F(RecordExchange, TheOutputIsWrittenSafely) {
  write("K.ADR", tools::demoFiles()[1].bytes);
  write("old.csv", "alt");
  EXPECT_EQ(run({"export", file("K.ADR"), "-o", file("old.csv")}), 1);
  EXPECT_NE(err.str().find("„" + file("old.csv") + "“ gibt es schon; mit --force wird sie ersetzt"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(read("old.csv"), "alt");
  EXPECT_EQ(run({"export", file("K.ADR"), "-o", file("old.csv"), "--force"}), 0);
  EXPECT_EQ(read("old.csv").substr(0, 9), "\"Anrede\",");
  // Not even --force turns the input into its own output.
  EXPECT_EQ(run({"export", file("K.ADR"), "-o", file("K.ADR"), "--force"}), 1);
  EXPECT_NE(err.str().find("ist die Eingabedatei selbst"), std::string::npos) << err.str();
  EXPECT_EQ(read("K.ADR"), tools::demoFiles()[1].bytes);
  // Import never replaces a record file unasked.
  EXPECT_EQ(run({"import", file("old.csv"), file("K.ADR")}), 1);
  EXPECT_EQ(read("K.ADR"), tools::demoFiles()[1].bytes);
  EXPECT_EQ(names(), (std::vector<std::string>{"K.ADR", "old.csv"}));
}

// A target that is no regular file is never renamed over: a named pipe and a
// character device (made here, in the test's folder, as the real /dev/null and
// /dev/full are, when the test may make devices) are written into as they are,
// with --force or without; a link to a file is refused and stays a link.
TEST_F(RecordExchange, APipeOrADeviceIsWrittenIntoAndNeverReplaced) {
  write("K.ADR", tools::demoFiles()[1].bytes);
  // This export into an ordinary file is the yardstick for what has to arrive through the pipe.
  ASSERT_EQ(run({"export", file("K.ADR"), "-o", file("k.csv")}), 0) << err.str();
  const std::string csv = read("k.csv");
  // lstat looks at the name itself and not at what a link leads to, so a link that was replaced by
  // a file is noticed. A missing name gives 0, which is none of the kinds.
  const auto kind = [this](std::string_view name) {
    struct stat info {};
    return ::lstat(path(name).c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
  };

  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  for (const bool force : {true, false}) {
    SCOPED_TRACE(force ? "pipe, --force" : "pipe");
    // The reader is there first, so the export's open does not wait; the file
    // is far smaller than what a pipe holds.
    const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const int status = force ? run({"export", file("K.ADR"), "-o", file("pipe"), "--force"})
                             : run({"export", file("K.ADR"), "-o", file("pipe")});
    std::string received;
    char buffer[4096];
    // The export has closed its end by now, but what it wrote is still in the pipe; read returns 0
    // once that is used up.
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
    ::close(reader);
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_EQ(received, csv);
    EXPECT_EQ(kind("pipe"), static_cast<mode_t>(S_IFIFO));
  }

  // The numbers are those that Linux gives /dev/null and /dev/full. Making devices needs a right
  // that an ordinary user lacks, so a failure here leaves this part out and does not fail the
  // test.
  if (::mknod(path("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0 &&
      ::mknod(path("full").c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) {
    EXPECT_EQ(run({"export", file("K.ADR"), "-o", file("null"), "--force"}), 0) << err.str();
    EXPECT_EQ(kind("null"), static_cast<mode_t>(S_IFCHR));
    // A device that takes nothing is a failed export, said as such.
    EXPECT_EQ(run({"export", file("K.ADR"), "-o", file("full"), "--force"}), 1);
    EXPECT_NE(err.str().find("„" + file("full") + "“ kann nicht geschrieben werden: "), std::string::npos)
        << err.str();
    EXPECT_EQ(kind("full"), static_cast<mode_t>(S_IFCHR));
    // Removed so that the list of names at the end is the same whether devices could be made or
    // not.
    std::filesystem::remove(path("null"));
    std::filesystem::remove(path("full"));
  } else {
    std::cerr << "devices cannot be made here: only the pipe and the link are tried\n";
  }

  // Refused even with --force: a rename would put a file in place of the link and leave the file
  // it leads to as it was.
  std::filesystem::create_symlink(path("k.csv"), path("link.csv"));
  EXPECT_EQ(run({"export", file("K.ADR"), "-o", file("link.csv"), "--force"}), 1);
  EXPECT_NE(err.str().find("„" + file("link.csv") + "“ ist ein symbolischer Verweis"), std::string::npos)
      << err.str();
  EXPECT_EQ(kind("link.csv"), static_cast<mode_t>(S_IFLNK));
  EXPECT_EQ(names(), (std::vector<std::string>{"K.ADR", "k.csv", "link.csv", "pipe"}));
}

TEST_F(RecordExchange, NothingIsWrittenIntoADirectoryAProgramWorksIn) {
  // zpaprg holds its data directory while it runs: an import that put a new
  // KUNDEN.ADR in place would lose every record the program saves after it.
  write("K.ADR", tools::demoFiles()[1].bytes);
  // Made before the lock is taken, as an export into a locked folder is refused too.
  EXPECT_EQ(run({"export", file("K.ADR"), "--standard", "-o", file("k.csv")}), 0);
  {
    // The block matters: the lock goes when program is destroyed at its end, and only then can the
    // import below succeed. It also shows that the refusal came from the lock and not from the
    // arguments.
    DirectoryLock program;
    ASSERT_EQ(program.lock(path("")), DirectoryLock::Result::LOCKED);
    EXPECT_EQ(run({"import", file("k.csv"), file("K.ADR"), "--standard", "--force"}), 1);
    EXPECT_NE(err.str().find("wird schon von einem anderen zPA-Programm benutzt"), std::string::npos)
        << err.str();
    // Refused although the target is new and no data file would be touched.
    EXPECT_EQ(run({"export", file("K.ADR"), "-o", file("k2.csv")}), 1);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"K.ADR", "k.csv"}));
  EXPECT_EQ(run({"import", file("k.csv"), file("K.ADR"), "--standard", "--force"}), 0) << err.str();
  EXPECT_EQ(read("K.ADR"), tools::demoFiles()[1].bytes);
}

TEST_F(RecordExchange, NamesAreFoundWithoutRegardToCaseAsZpaFindsThem) {
  write("kunden.adr", tools::demoFiles()[1].bytes);
  ASSERT_EQ(run({"export", file("KUNDEN.ADR"), "-o", file("k.csv")}), 0) << err.str();
  // To zPA, KUNDEN.ADR is kunden.adr: importing onto it needs --force and replaces that one.
  EXPECT_EQ(run({"import", file("k.csv"), file("KUNDEN.ADR")}), 1);
  EXPECT_NE(err.str().find("kunden.adr“ gibt es schon"), std::string::npos) << err.str();
  EXPECT_EQ(run({"import", file("k.csv"), file("KUNDEN.ADR"), "--force"}), 0) << err.str();
  // The file keeps the spelling it had, and no second file in capitals has appeared beside it.
  EXPECT_EQ(names(), (std::vector<std::string>{"k.csv", "kunden.adr"}));
}

// There are two ways to meet the input again. If the output's spelling is not in the folder, the
// tool says that zPA takes the two names for one file. If the input was found under another case
// and the output names that stored file, it is the input itself. --force changes neither answer.
TEST_F(RecordExchange, TheOutputIsNeverTheInputUnderAnySpelling) {
  // To zPA, kunden.adr beside KUNDEN.ADR is the same file; so it is to zpa-daten.
  const std::string bytes = tools::demoFiles()[1].bytes;
  const std::string text = "Text\r\n\x1a";
  const struct {
    const char* stored;  // the input as it is stored
    std::vector<std::string> arguments;
    const char* report;
  } cases[] = {
      {"KUNDEN.ADR",
       {"export", "KUNDEN.ADR", "-o", "kunden.adr"},
       "„kunden.adr“ ist für zPA dieselbe Datei wie die Eingabedatei „KUNDEN.ADR“"},
      {"KUNDEN.ADR", {"export", "KUNDEN.ADR", "-o", "Kunden.Adr", "--force"}, "ist für zPA dieselbe Datei"},
      {"kunden.adr", {"export", "KUNDEN.ADR", "-o", "kunden.adr", "--force"}, "ist die Eingabedatei selbst"},
      {"BRIEF.TXT",
       {"text", "export", "BRIEF.TXT", "-o", "brief.txt"},
       "„brief.txt“ ist für zPA dieselbe Datei wie die Eingabedatei „BRIEF.TXT“"},
      {"brief.txt",
       {"text", "export", "BRIEF.TXT", "-o", "brief.txt", "--force"},
       "ist die Eingabedatei selbst"},
  };
  for (const auto& c : cases) {
    // Each case starts with an empty folder, since a file left from the last one could match the
    // names without regard to case.
    std::filesystem::remove_all(path(""));
    std::filesystem::create_directories(path(""));
    const bool isText =
        std::string_view(c.stored).ends_with(".TXT") || std::string_view(c.stored).ends_with(".txt");
    write(c.stored, isText ? text : bytes);
    std::vector<std::string> arguments;
    for (const std::string& a : c.arguments) {
      // Options and command words pass as they are; what is left are file names, which get the
      // folder put before them.
      arguments.push_back(a.starts_with("-") || a == "export" || a == "text" ? a : file(a));
    }
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    err.str("");
    EXPECT_EQ(runDataTool(views, out, err), 1) << c.report;
    std::string report = c.report;
    // The table names files without their folder, but the tool reports the whole path. The
    // quotation marks are part of what is searched, so only a complete name is replaced.
    for (const char* name : {"kunden.adr", "Kunden.Adr", "KUNDEN.ADR", "brief.txt", "BRIEF.TXT"}) {
      const std::string quoted = std::string("„") + name + "“";
      if (const auto at = report.find(quoted); at != std::string::npos) {
        report.replace(at, quoted.size(), "„" + file(name) + "“");
      }
    }
    EXPECT_NE(err.str().find(report), std::string::npos) << report << "\n" << err.str();
    // The stored file must be alone, under its old spelling and, as checked next, with its old
    // bytes.
    EXPECT_EQ(names(), std::vector<std::string>{c.stored}) << c.report;
    EXPECT_EQ(read(c.stored), isText ? text : bytes) << c.report;
  }
  // Another folder holds other files.
  write("KUNDEN.ADR", bytes);
  std::filesystem::create_directories(path("aus"));
  EXPECT_EQ(run({"export", file("KUNDEN.ADR"), "-o", file("aus/kunden.adr")}), 0) << err.str();
}

TEST_F(RecordExchange, ReportsAboutTheOutputNameTheOutput) {
  write("K.ADR", tools::demoFiles()[1].bytes);
  write("B.TXT", "Text\r\n\x1a");
  write("old.csv", "alt");
  EXPECT_EQ(run({"export", file("K.ADR"), "-o", file("old.csv")}), 1);
  // The whole of err is compared, so a line more would fail. The name at the front has to be the
  // output file; the input is not at fault and must not be named.
  EXPECT_EQ(err.str(), "zpa-daten: " + file("old.csv") + ": „" + file("old.csv") +
                           "“ gibt es schon; mit --force wird sie ersetzt\n");
  EXPECT_EQ(run({"text", "export", file("B.TXT"), "-o", file("old.csv")}), 1);
  EXPECT_EQ(err.str(), "zpa-daten: " + file("old.csv") + ": „" + file("old.csv") +
                           "“ gibt es schon; mit --force wird sie ersetzt\n");
  EXPECT_EQ(read("old.csv"), "alt");
}

// Covers the singular and the plural: one byte, one record, and 0, which takes the plural.
TEST_F(RecordExchange, CountsInReportsAgreeWithTheirNouns) {
  const struct {
    std::string bytes;
    const char* report;
  } damaged[] = {
      {" ", "ist mit 1 Byte kürzer als ein Satz (256 Bytes)"},
      {headerRecord(256, 1) + std::string(256, ' '),
       "der Kopfsatz nennt 1 Satz; eine Adressdatei hat mindestens 2"},
      {headerRecord(256, 0) + std::string(256, ' '), "der Kopfsatz nennt 0 Sätze;"},
  };
  for (const auto& c : damaged) {
    write("K.ADR", c.bytes);
    EXPECT_EQ(run({"export", file("K.ADR")}), 1) << c.report;
    EXPECT_NE(err.str().find(c.report), std::string::npos) << c.report << "\n" << err.str();
  }
  // A field far longer than the CSV reader keeps.
  write("in.csv", "Name,Text\n" + std::string(5000, 'x') + ",T\n");
  ASSERT_EQ(run({"import", file("in.csv"), file("B.TBS")}), 0) << err.str();
  EXPECT_NE(
      err.str().find("Datensatz 1 (Zeile 2), Spalte 1 (Name): auf 5 Zeichen gekürzt, es fehlen 4995 Zeichen"),
      std::string::npos)
      << err.str();
}

// The letter salutation and the form of address get properties of their own with an X- prefix, so
// that neither is lost. Commas within a value are escaped with a backslash, and two remark fields
// become one note, joined by an escaped line break. Lines end in CR LF, which the comparison
// includes.
TEST_F(RecordExchange, VcardKeepsTheLetterSalutation) {
  write("K.ADR", tools::demoFiles()[1].bytes);
  ASSERT_EQ(run({"export", file("K.ADR"), "--format", "vcard", "-o", file("k.vcf")}), 0) << err.str();
  const std::string v = read("k.vcf");
  EXPECT_NE(v.find("FN:Max Mustermann\r\nN:Mustermann;Max;;Herrn;\r\n"
                   "ADR:;;Musterstraße 12;Musterstadt;;4711;Deutschland\r\nTEL:0471/12 34 56\r\n"
                   "NOTE:Stammkunde seit 1987\r\nX-ZPA-BRIEFANREDE:Sehr geehrter Herr Mustermann\\,\r\n"
                   "X-ZPA-ANREDE:Herrn\r\nEND:VCARD\r\n"),
            std::string::npos)
      << v;
  EXPECT_NE(v.find("KIND:org\r\nFN:Holzwurm & Söhne KG\r\nORG:Holzwurm & Söhne KG\r\n"), std::string::npos)
      << v;
  EXPECT_NE(v.find("NOTE:Rechnung an die Zentrale\\nLieferung an das Lager\\, Tor 2\r\n"), std::string::npos)
      << v;
}

}  // namespace
}  // namespace zpa::daten::test
