// The record import over any row source: a reader of another format than CSV
// hands its rows to importRows and gets the same record file, and the input is
// checked (the columns' fields) before an output is made.

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DatenFixture.h"
#include "daten/FieldMapping.h"
#include "daten/RecordImport.h"
#include "daten/RecordLayout.h"

namespace zpa::daten::test {

namespace {

// Rows given in the test, as a reader of another format would yield them;
// failAfter rows end in an error.
class ListSource : public RowSource {
 public:
  // The limit counts delivered rows, heading included. With the default SIZE_MAX the source ends
  // plainly after its last row, as no list gets that long.
  ListSource(std::vector<std::vector<std::u32string>> rows, std::size_t failAfter = SIZE_MAX)
      : rows_(std::move(rows)), failAfter_(failAfter) {}
  // Each call hands out one row, until the list or the limit is reached. Afterwards it returns
  // false on every further call, and error() tells a plain end (empty) from a failure (set).
  bool next(SourceRow& row) override {
    // This test comes before the one for the end of the list, so that a limit equal to the number
    // of rows still gives an error: two rows with failAfter 2 fail on the third call.
    if (next_ == failAfter_) error_ = "Zeile 9: kaputt";
    if (error_ || next_ == rows_.size()) return false;
    row = SourceRow{};
    for (const std::u32string& cell : rows_[next_]) row.fields.push_back({cell, cell.size()});
    row.fieldCount = row.fields.size();
    row.line = static_cast<long>(++next_);
    return true;
  }
  const std::optional<std::string>& error() const override { return error_; }

 private:
  std::vector<std::vector<std::u32string>> rows_;
  std::size_t failAfter_;
  std::size_t next_ = 0;
  std::optional<std::string> error_;
};

}  // namespace

class RowSourceImport : public DatenTest {
 protected:
  // Runs the import in-process with the rows of the source; "in.any" only gives the reports a name
  // for the input. Both Reports write to the shared err, so findings on the input and on the
  // output can be looked up in one text.
  int import(RowSource& source, const std::string& output) {
    Job job;
    job.input = file("in.any");
    job.output = file(output);
    Reports report(err, "in.any");
    Reports target(err, output);
    return importRows(source, job, report, target);
  }
};

TEST_F(RowSourceImport, GivesTheBytesTheCsvImportGives) {
  write("in.csv",
        "ort,Name,Postleitzahl,Strasse\r\n"
        "Köln,Müller,0815,Domplatz 1\r\n"
        "Berlin,Öztürk,12345,Allee 2\r\n");
  // The faulty postcode is reported but doesn't fail the import: the result is still 0.
  ASSERT_EQ(run({"import", file("in.csv"), file("CSV.ADR")}), 0) << err.str();
  const std::string csvReports = err.str();
  // Emptied so that the search below can't find the CSV import's reports in place of those of the
  // second import.
  err.str("");

  ListSource rows({{U"ort", U"Name", U"Postleitzahl", U"Strasse"},
                   {U"Köln", U"Müller", U"0815", U"Domplatz 1"},
                   {U"Berlin", U"Öztürk", U"12345", U"Allee 2"}});
  ASSERT_EQ(import(rows, "ROWS.ADR"), 0) << err.str();
  EXPECT_EQ(read("ROWS.ADR"), read("CSV.ADR"));
  // The same findings, "12345" is no postcode, the fields without a column:
  // only the file named differs.
  EXPECT_NE(
      err.str().find("Datensatz 2 (Zeile 3), Spalte 3 (PLZ): „12345“ ist keine vierstellige Postleitzahl"),
      std::string::npos)
      << err.str();
  EXPECT_NE(
      csvReports.find("Datensatz 2 (Zeile 3), Spalte 3 (PLZ): „12345“ ist keine vierstellige Postleitzahl"),
      std::string::npos)
      << csvReports;
}

TEST_F(RowSourceImport, AFaultyInputMakesNoFile) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::u32string>> rows;
    // Counts the heading too: 2 lets "Name" and "Müller" through and fails on the next call.
    std::size_t failAfter;
    const char* report;
  };
  const std::vector<Case> cases = {
      {"no rows", {}, SIZE_MAX, "ist leer; die erste Zeile muss die Feldnamen enthalten"},
      {"no known field",
       {{U"Farbe", U"Größe"}},
       SIZE_MAX,
       "die erste Zeile nennt kein Feld einer Adressdatei"},
      {"one field twice",
       {{U"Name", U" name "}},
       SIZE_MAX,
       "Spalte 2: das Feld Name steht schon in Spalte 1"},
      {"an error after a row", {{U"Name"}, {U"Müller"}}, 2, "Zeile 9: kaputt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share err, so a text left from the case before could satisfy the searches.
    err.str("");
    ListSource rows(c.rows, c.failAfter);
    EXPECT_EQ(import(rows, "NEU.ADR"), EXIT_NOTHING_WRITTEN);
    EXPECT_NE(err.str().find(c.report), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("NEU.ADR: nichts geschrieben"), std::string::npos) << err.str();
    EXPECT_TRUE(names().empty());
  }
}

// Headings match despite case, outer blanks and other spellings, such as "strasse" for "Straße".
// An unknown column is only reported, and the mapping still succeeds.
TEST(FieldMapping, ColumnNamesFindTheirFields) {
  const RecordFormat& address = recordFormat(RecordKind::ADDRESS);
  std::ostringstream err;
  Reports report(err, "in");
  SourceRow heading;
  for (const char32_t* name : {U"  ORT ", U"E-Mail", U"strasse", U"Postleitzahl", U"Bemerkung 2"})
    heading.fields.push_back({name, std::char_traits<char32_t>::length(name)});
  heading.fieldCount = heading.fields.size();
  const auto mapping = mapColumns(address, heading, report);
  ASSERT_TRUE(mapping) << err.str();
  // Gives the column for a field name, counted from 0, or -1 if the heading has none. The name
  // must be one the format knows, as the result of the lookup is used directly as an index.
  const auto columnOf = [&](std::u32string_view field) {
    return mapping->columnOf[static_cast<std::size_t>(fieldOfHeading(address, field))];
  };
  EXPECT_EQ(columnOf(U"Ort"), 0);
  // Index 2, not 1: the unknown "E-Mail" keeps its place in the count. Reports count from 1 and so
  // call that one "Spalte 2".
  EXPECT_EQ(columnOf(U"Straße"), 2);
  EXPECT_EQ(columnOf(U"PLZ"), 3);
  EXPECT_EQ(columnOf(U"Bemerkung 2"), 4);
  EXPECT_EQ(columnOf(U"Name"), -1);
  EXPECT_NE(err.str().find("Spalte 2 „E-Mail“ ist kein Feld einer Adressdatei; sie wird übergangen"),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find("keine Spalte für Anrede, Vorname, Name, Zusatz, Land, Briefanrede, Telefon, "
                           "Bemerkung 1; diese Felder bleiben leer"),
            std::string::npos)
      << err.str();
}

}  // namespace zpa::daten::test
