#pragma once
// CSV as RFC 4180 describes it and as spreadsheets write it: fields separated
// by commas, semicolons or tabs (found in the first line unless given),
// records by CR LF (LF or CR alone are read too), a field in double quotes may
// hold separators, line breaks and doubled quotes. Where the quoting is not
// by the rules, the reader goes on as Python's csv module and LibreOffice do:
// a quote inside a field that does not begin with one is a character, and
// what follows a closing quote before the separator belongs to the field.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "daten/Reports.h"
#include "daten/RowSource.h"
#include "daten/Utf8Input.h"

namespace zpa::daten {

// A field as text in quotes, inner quotes doubled.
std::string csvQuoted(std::string_view utf8);

using CsvField = SourceCell;
using CsvRow = SourceRow;

// A value as a German spreadsheet opens it from a CSV with the settings it
// ships: in quotes, since it splits at commas as well as at semicolons; a
// number with the decimal comma. A text it would take for a number or a date
// ("0815" would be 815) or for a formula ("=1+1") begins with a word joiner
// (U+2060): it shows nothing, and the text stays text. The import drops it.
std::string spreadsheetField(std::string_view utf8, bool number);

// "Komma", "Semikolon", "Tabulator" for a report.
std::string separatorName(char32_t separator);

class CsvReader : public RowSource {
 public:
  // Longer fields and longer rows are counted, not kept: no field of a record
  // file is wider than 72 characters, so anything past this is cut anyway.
  static constexpr std::size_t MAX_FIELD_CHARACTERS = 4096;
  static constexpr std::size_t MAX_FIELDS = 256;
  // How far into the first record the separator is looked for.
  static constexpr std::size_t MAX_LOOKAHEAD = 65536;

  // separator 0: the one of , ; and tab that the first line has most of, outside
  // quotes (a comma when it has none). Notes on quoting the reader mended go
  // to notes, when given.
  explicit CsvReader(Utf8Input& input, char32_t separator = U',', Reports* notes = nullptr)
      : input_(input), separator_(separator), notes_(notes) {}
  // The next row; false at the end of the input or on an error (error() says where).
  bool next(CsvRow& row) override;
  const std::optional<std::string>& error() const override { return error_ ? error_ : input_.error(); }
  // The separator in use (found once the first row is read).
  char32_t separator() const { return separator_; }

 private:
  struct Character {
    char32_t c;
    long line;
    long column;
  };
  enum class FieldEnd { SEPARATOR, LINE, INPUT };
  bool get(char32_t& c);
  void skipLineFeed();
  void findSeparator();
  // The field whose first character is c; how it ended, nothing on an error.
  std::optional<FieldEnd> readField(char32_t c, CsvField& field);
  std::optional<FieldEnd> readUnquoted(char32_t c, CsvField& field);
  std::optional<FieldEnd> lineEnd(char32_t c);
  bool readRow(CsvRow& row, std::size_t& kept);
  // The cell the next field is read into: the row's next one, or past the
  // kept ones a spare that is thrown away.
  CsvField& cell(CsvRow& row, std::size_t kept);
  bool fail(long line, long column, const std::string& message);
  Utf8Input& input_;
  char32_t separator_;
  Reports* notes_;
  std::deque<Character> ahead_;  // read to find the separator, not yet handed out
  long line_ = 0;
  long column_ = 0;
  std::optional<std::string> error_;
  CsvField spare_;
};

}  // namespace zpa::daten
