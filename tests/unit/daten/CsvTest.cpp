#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "daten/Csv.h"
#include "daten/StandIn.h"

namespace zpa::daten {
namespace {

// rows and lines run in parallel, one entry per row read. An empty error means that the input was
// read to its end.
struct Parsed {
  std::vector<std::vector<std::string>> rows;
  std::vector<long> lines;
  std::string error;
};

Parsed parse(const std::string& bytes) {
  // The stream reads from the string's own memory, so the string must outlive it. The const_cast
  // is harmless because mode "rb" never writes. The file is declared before input and reader and
  // is therefore closed after both are gone.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"), &std::fclose);
  Utf8Input input(file.get());
  CsvReader reader(input);
  Parsed parsed;
  CsvRow row;
  while (reader.next(row)) {
    std::vector<std::string> fields;
    for (const CsvField& f : row.fields) fields.push_back(utf8(f.text));
    parsed.rows.push_back(fields);
    parsed.lines.push_back(row.line);
  }
  // next gives false both at the end and on an error; only this question tells them apart.
  if (reader.error()) parsed.error = *reader.error();
  return parsed;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(CsvReader, ReadsWhatRfc4180AllowsAndTheCommonLineEnds) {
  // "Straße" is split into two literals because a hex escape takes in every hex digit that
  // follows, and the "e" would become part of \x9F. An empty line counts as a row with one empty
  // field, and a line end inside quotes is kept as it stands.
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
  // A std::string made from a bare literal ends at the first zero byte, so the UTF-16 input is
  // just FF FE and "N", which is enough to recognise it. The null byte case passes its length of 4
  // to keep the zero. Columns count characters with the quotes included: in c,"d"x the x is in
  // column 6.
  const struct {
    std::string input;
    std::string error;
  } cases[] = {
      {"a,b\nc,\"d\"x\n", "Zeile 2, Spalte 6: nach dem schließenden Anführungszeichen"},
      // "u" U+0308 is one letter, "ü", and takes one column.
      {"a,b\nu\xCC\x88"
       "c,\"d\"x\n",
       "Zeile 2, Spalte 7: nach dem schließenden Anführungszeichen"},
      {"a,b\nc,d\"e\n", "Zeile 2, Spalte 4: ein Anführungszeichen mitten im Feld"},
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
    // Only part of the message is compared, so its wording may go on after the quoted text.
    EXPECT_NE(p.error.find(c.error), std::string::npos) << "input " << c.input << " gave: " << p.error;
  }
}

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
  // The true length is still reported, so a caller can name it, while the stored text stops at the
  // limit.
  EXPECT_EQ(row.fields[1].length, huge.size());
  EXPECT_EQ(row.fields[1].text.size(), CsvReader::MAX_FIELD_CHARACTERS);
}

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
    // The cast prints the code point as a number.
    EXPECT_EQ(got.bytes, c.bytes) << static_cast<unsigned>(c.c);
    EXPECT_EQ(got.exact, c.exact) << static_cast<unsigned>(c.c);
  }
}

TEST(StandIn, ALetterAndACombiningMarkAreThePrecomposedLetter) {
  // Only one step of composing is covered: "ü" with an acute accent gives 0, since that letter,
  // U+01D8, lies above U+017F.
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
