#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "daten/Csv.h"
#include "daten/StandIn.h"

namespace zpa::daten {
namespace {

// What one run yields, copied out so that it outlives the reader and its input. An empty error
// means that the reader came to the end of the input without one; rows read before an error are
// kept beside it.
struct Parsed {
  std::vector<std::vector<std::string>> rows;
  std::vector<long> lines;
  std::string error;
  std::string notes;
  char32_t separator = 0;
};

// A separator of 0 leaves the choice to the reader. The encoding defaults to plain UTF-8, so a
// test that wants the encoding found out has to say so.
Parsed parse(const std::string& bytes, char32_t separator = U',',
             TextEncoding encoding = TextEncoding::UTF8) {
  // fmemopen reads from the string's own storage, so bytes must outlive file. The mode is read
  // only, so nothing is written through the const_cast. The size is passed along, which lets a
  // null byte inside the input reach the reader.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"), &std::fclose);
  std::ostringstream notes;
  Reports report(notes, "in");
  Utf8Input input(file.get(), encoding, &report);
  CsvReader reader(input, separator, &report);
  Parsed parsed;
  CsvRow row;
  // The same row is filled again by each call, so its text has to be copied out before the next
  // one.
  while (reader.next(row)) {
    std::vector<std::string> fields;
    for (const CsvField& f : row.fields) fields.push_back(utf8(f.text));
    parsed.rows.push_back(fields);
    parsed.lines.push_back(row.line);
  }
  // Asked only after next() has returned false, since that result alone does not tell the end of
  // the input from an error.
  if (reader.error()) parsed.error = *reader.error();
  parsed.notes = notes.str();
  parsed.separator = reader.separator();
  return parsed;
}

using Rows = std::vector<std::vector<std::string>>;

// CR LF, LF and CR all end a row, and so does the end of the file; a line end at the very end
// starts no further row. An empty line is a row of one empty field, while a lone comma makes two.
// Inside quotes a line end stays in the field as it was, here CR LF. A byte order mark at the
// start is not part of the first name. Literals are split after a hex escape where the next letter
// would otherwise be read as another hex digit.
TEST(CsvReader, ReadsWhatRfc4180AllowsAndTheCommonLineEnds) {
  const struct {
    std::string input;
    Rows rows;
  } cases[] = {
      {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
      {"\"x, y\",\"er sagte \"\"ja\"\"\"\n", {{"x, y", "er sagte \"ja\""}}},
      {"\"zwei\r\nZeilen\",z\n", {{"zwei\r\nZeilen", "z"}}},
      {"a,,\n,\n", {{"a", "", ""}, {"", ""}}},
      {"a\n\nb\n", {{"a"}, {""}, {"b"}}},
      {"\xEF\xBB\xBFName,Ort\n", {{"Name", "Ort"}}},
      {"Stra\xC3\x9F"
       "e,\xE2\x82\xAC\n",
       {{"Straße", "€"}}},
      {"\"\"\n", {{""}}},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.input);
    EXPECT_EQ(p.error, "") << c.input;
    EXPECT_EQ(p.rows, c.rows) << c.input;
  }
}

TEST(CsvReader, RowsKnowTheLineTheyBeginOn) {
  const Parsed p = parse("k\n\"a\nb\nc\"\nz\n");
  EXPECT_EQ(p.lines, (std::vector<long>{1, 2, 5}));
}

TEST(CsvReader, BadInputStopsWithThePlace) {
  const struct {
    std::string input;
    std::string error;
  } cases[] = {
      {"a\n\"offen,\nb\n",
       "Zeile 2, Spalte 1: das Anführungszeichen wird bis zum Dateiende nicht geschlossen"},
      {"Name\nM\xFCller\n", "Zeile 2, Spalte 2: das Byte 0xFC ist kein UTF-8"},
      {"Name\n\xC3", "Zeile 2, Spalte 1: das Byte 0xC3 ist kein UTF-8"},
      {"a\nb\xEF\xBB\xBF\n", "Zeile 2, Spalte 2: ein Byte-Order-Mark (U+FEFF) mitten in der Datei"},
      {"\xFF\xFEN\0a\0", "UTF-16"},
      {std::string("a\0b\n", 4), "Zeile 1, Spalte 2: ein Nullbyte"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.input);
    // Only a part of the message is looked for, as some cases give just its telling words.
    EXPECT_NE(p.error.find(c.error), std::string::npos) << "input " << c.input << " gave: " << p.error;
  }
}

// A quote inside a field that did not begin with one is plain text and gives no note. After a
// closing quote the rest up to the separator is appended as it stands, further quotes included. In
// the last case the field closes after 24, at column 12, so the blank at column 13 is the place
// reported and the final quote stays in the text.
TEST(CsvReader, QuotesOutOfPlaceAreReadAsLenientReadersReadThem) {
  const struct {
    std::string input;
    Rows rows;
    std::string note;  // empty: none
  } cases[] = {
      {"Monitor 24\" Full HD,5\n", {{"Monitor 24\" Full HD", "5"}}, ""},
      {"a,b\"c\"\n", {{"a", "b\"c\""}}, ""},
      {"a,b\nc,\"d\"x\n",
       {{"a", "b"}, {"c", "dx"}},
       "Zeile 2, Spalte 6: nach dem schließenden Anführungszeichen steht „x“ statt eines Kommas"},
      // "u" U+0308 is one letter, "ü", and takes one column.
      {"u\xCC\x88"
       "c,\"d\"x\"y\n",
       {{"u\xCC\x88"
         "c",
         "dx\"y"}},
       "Zeile 1, Spalte 7: nach dem schließenden Anführungszeichen"},
      {"\"Monitor 24\" Full HD\",5\n", {{"Monitor 24 Full HD\"", "5"}}, "Spalte 13"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.input);
    EXPECT_EQ(p.error, "") << c.input;
    EXPECT_EQ(p.rows, c.rows) << c.input;
    // No note expected means no note at all; otherwise a part of it is enough.
    if (c.note.empty()) {
      EXPECT_EQ(p.notes, "") << c.input;
    } else {
      EXPECT_NE(p.notes.find(c.note), std::string::npos) << c.input << ": " << p.notes;
    }
  }
}

// With 0 given, only the first line counts, and only what stands outside quotes: the comma in the
// quoted name does not compete with the semicolon. Where both occur, two commas win over one
// semicolon. A first line without a separator gives the comma, even if a later line has
// semicolons. A given separator is used whatever the line holds.
TEST(CsvReader, TheSeparatorIsFoundInTheFirstLineUnlessGiven) {
  const struct {
    std::string input;
    char32_t given;
    char32_t found;
    Rows rows;
  } cases[] = {
      {"Name;Ort\r\n\"M\u00fcller\";\"K\u00f6ln, Dom\"\r\n",
       0,
       U';',
       {{"Name", "Ort"}, {"Müller", "Köln, Dom"}}},
      {"\"Name, Vorname\";PLZ\n1,5;2\n", 0, U';', {{"Name, Vorname", "PLZ"}, {"1,5", "2"}}},
      {"Name\tOrt\nA;B\tC,D\n", 0, U'\t', {{"Name", "Ort"}, {"A;B", "C,D"}}},
      {"a,b,c;d\n", 0, U',', {{"a", "b", "c;d"}}},
      {"Name\nA;B\n", 0, U',', {{"Name"}, {"A;B"}}},
      {"a;b\n", U',', U',', {{"a;b"}}},
      {"a,b;c\n", U';', U';', {{"a,b", "c"}}},
      {"\"a\";\"b\"\r\n\"c\";\"\"\r\n", 0, U';', {{"a", "b"}, {"c", ""}}},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.input, c.given);
    EXPECT_EQ(p.error, "") << c.input;
    EXPECT_EQ(p.separator, c.found) << c.input;
    EXPECT_EQ(p.rows, c.rows) << c.input;
  }
}

// A byte that is not UTF-8 turns the reading to Windows-1252, with a note, only while nothing
// before it has settled the matter. After a byte order mark or a valid multi-byte letter it is an
// error instead. With Windows-1252 given, even valid UTF-8 is read byte by byte, so two bytes make
// two characters.
TEST(CsvReader, WindowsCodePageTextIsFoundOutOrGiven) {
  const struct {
    std::string input;
    TextEncoding encoding;
    Rows rows;
    std::string note;
    std::string error;
  } cases[] = {
      {"Name;Ort\r\nM\xFCller;Stra\xDF"
       "e \x80 \x84x\x93\r\n",
       TextEncoding::FIND_OUT,
       {{"Name", "Ort"}, {"Müller", "Straße € „x“"}},
       "als Windows-1252 gelesen: Zeile 2, Spalte 2 steht das Byte 0xFC",
       ""},
      // A lead byte whose next byte is text: both are Windows-1252 characters.
      {"\xC4rger\n", TextEncoding::FIND_OUT, {{"Ärger"}}, "Byte 0xC4", ""},
      {"\xC3\xA4\n", TextEncoding::WINDOWS_1252, {{"Ã¤"}}, "", ""},
      {"\x81\n", TextEncoding::WINDOWS_1252, {{"\xC2\x81"}}, "", ""},
      {"\xC3\xA4\n", TextEncoding::FIND_OUT, {{"ä"}}, "", ""},
      {"\xEF\xBB\xBF"
       "a\n\xE4\n",
       TextEncoding::FIND_OUT,
       {{"a"}},
       "",
       "Zeile 2, Spalte 1: das Byte 0xE4 ist kein UTF-8, der Text davor aber schon"},
      {"\xC3\xA4\n\xE4\n", TextEncoding::FIND_OUT, {{"ä"}}, "", "mit --encoding windows-1252"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(c.input, 0, c.encoding);
    // Checked in the error cases too: the rows before the bad byte must have been delivered.
    EXPECT_EQ(p.rows, c.rows) << c.input;
    if (c.note.empty()) {
      EXPECT_EQ(p.notes, "") << c.input;
    } else {
      EXPECT_NE(p.notes.find(c.note), std::string::npos) << c.input << ": " << p.notes;
    }
    if (c.error.empty()) {
      EXPECT_EQ(p.error, "") << c.input;
    } else {
      EXPECT_NE(p.error.find(c.error), std::string::npos) << c.input << ": " << p.error;
    }
  }
}

// The length goes on counting after the text has stopped growing, so a caller can still say how
// much is lost.
TEST(CsvReader, AFieldFarTooLongIsCountedButNotKept) {
  const std::string huge(100000, 'x');
  const std::string bytes = "a," + huge + "\n";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"), &std::fclose);
  Utf8Input input(file.get());
  CsvReader reader(input);
  CsvRow row;
  ASSERT_TRUE(reader.next(row));
  ASSERT_EQ(row.fields.size(), 2u);
  EXPECT_EQ(row.fields[1].length, huge.size());
  EXPECT_EQ(row.fields[1].text.size(), CsvReader::MAX_FIELD_CHARACTERS);
}

TEST(CsvReader, ARowKeepsNothingOfTheRowBefore) {
  // Long cells before short ones in the same columns, a row wider than the
  // kept fields before a narrow one, and counts that start again.
  std::string wide;
  // Each pass ends in a comma, so the w added below is one more cell: MAX_FIELDS + 11 in all.
  for (std::size_t i = 0; i < CsvReader::MAX_FIELDS + 10; ++i) wide += "lang" + std::to_string(i) + ",";
  const std::string bytes = "lange Zeile,\"x\ny\",z\n" + wide + "w\nk\n,q\n";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"), &std::fclose);
  Utf8Input input(file.get());
  CsvReader reader(input);
  CsvRow row;
  // Puts the counted length beside the text, so that a count carried over from the row before
  // shows even where the text is right.
  const auto cells = [&row] {
    std::vector<std::string> out;
    for (const CsvField& f : row.fields) out.push_back(utf8(f.text) + "/" + std::to_string(f.length));
    return out;
  };
  ASSERT_TRUE(reader.next(row));
  EXPECT_EQ(cells(), (std::vector<std::string>{"lange Zeile/11", "x\ny/3", "z/1"}));
  ASSERT_TRUE(reader.next(row));
  // The count takes in cells that are not kept, while the list stops at MAX_FIELDS.
  EXPECT_EQ(row.fieldCount, CsvReader::MAX_FIELDS + 11);
  EXPECT_EQ(row.fields.size(), CsvReader::MAX_FIELDS);
  ASSERT_TRUE(reader.next(row));
  EXPECT_EQ(row.fieldCount, 1u);
  EXPECT_EQ(cells(), (std::vector<std::string>{"k/1"}));
  ASSERT_TRUE(reader.next(row));
  EXPECT_EQ(cells(), (std::vector<std::string>{"/0", "q/1"}));
  EXPECT_FALSE(reader.next(row));
  // The call that finds no further row empties the row as well, so no old cells are left to be
  // taken for data.
  EXPECT_TRUE(row.fields.empty());
}

// The empty text is quoted too and becomes a pair of quotes.
TEST(CsvQuoted, DoublesInnerQuotes) {
  EXPECT_EQ(csvQuoted("a \"b\", c"), "\"a \"\"b\"\", c\"");
  EXPECT_EQ(csvQuoted(""), "\"\"");
}

TEST(StandIn, CharactersCp437LacksGetAStatedStandIn) {
  const struct {
    char32_t c;
    std::string bytes;
    bool exact;
  } cases[] = {
      {U'ä', "\x84", true},   {U'§', "\x15", true}, {U'∙', "\xF9", true}, {0x00A0, "\xFF", true},
      {0x0015, "\x15", true},  // iconv -f CP437 gives U+0015 for the byte that zPA shows as §
      {U'€', "EUR", false},   {U'„', "\"", false},  {U'–', "-", false},   {U'Ł', "L", false},
      {U'ž', "z", false},     {U'Œ', "OE", false},  {U'ő', "o", false},   {U'Ø', "O", false},
      {U'\t', " ", false},    {0x1A, "?", false},   {U'中', "?", false},  {0x200B, "", false},
  };
  for (const auto& c : cases) {
    const Cp437Char got = toCp437Char(c.c);
    EXPECT_EQ(got.bytes, c.bytes) << static_cast<unsigned>(c.c);
    EXPECT_EQ(got.exact, c.exact) << static_cast<unsigned>(c.c);
  }
}

// 0 means that the pair makes no letter. That holds for a base that already carries a mark, for a
// digit, and for a second character that is no combining mark.
TEST(StandIn, ALetterAndACombiningMarkAreThePrecomposedLetter) {
  const struct {
    char32_t base;
    char32_t mark;
    char32_t letter;  // 0: none
  } cases[] = {
      {U'u', 0x0308, U'ü'}, {U'U', 0x0308, U'Ü'}, {U'e', 0x0301, U'é'}, {U'c', 0x0327, U'ç'},
      {U'n', 0x0303, U'ñ'}, {U'a', 0x030A, U'å'}, {U'o', 0x0302, U'ô'}, {U'a', 0x0300, U'à'},
      {U'y', 0x0308, U'ÿ'}, {U'Y', 0x0308, U'Ÿ'}, {U's', 0x030C, U'š'}, {U'z', 0x0307, U'ż'},
      {U'I', 0x0307, U'İ'}, {U'o', 0x030B, U'ő'}, {U'e', 0x0328, U'ę'}, {U'n', 0x0301, U'ń'},
      {U'x', 0x0308, 0},    {U'ü', 0x0301, 0},    {U'1', 0x0308, 0},    {U'u', U'e', 0},
      {U'u', 0x0323, 0},  // dot below: no letter of U+00C0 to U+017F
  };
  for (const auto& c : cases) {
    EXPECT_EQ(composedLetter(c.base, c.mark), c.letter)
        << static_cast<unsigned>(c.base) << " " << static_cast<unsigned>(c.mark);
  }
  EXPECT_TRUE(isCombiningMark(0x0308));
  EXPECT_FALSE(isCombiningMark(U'ü'));
}

}  // namespace
}  // namespace zpa::daten
