/*
 * Splits the characters of an input into rows of fields, and quotes values for output. A row
 * starts in next(), which lets readRow call readField once for each field; characters come through
 * get(), first from the buffer that findSeparator filled, then from the input. The character after
 * a quote decides whether the field is closed, and it is handed on rather than put back. An error
 * of the reader itself is kept in error_ and ends further reading.
 */
#include "daten/Csv.h"

#include <array>

#include "daten/StandIn.h"

namespace zpa::daten {

std::string csvQuoted(std::string_view utf8) {
  std::string out = "\"";
  for (char c : utf8) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

std::string spreadsheetField(std::string_view utf8, bool number) {
  std::string value(utf8);
  if (number) {
    for (char& c : value) {
      if (c == '.') c = ',';
    }
    return csvQuoted(value);
  }
  // One of these characters in front is enough for a formula; a number or date needs a digit and
  // nothing outside the listed characters. So "0815" and "12:30" get the word joiner, "A4" does
  // not.
  const bool formula = !value.empty() && std::string_view("=+-@").find(value[0]) != std::string_view::npos;
  const bool numeric = value.find_first_of("0123456789") != std::string::npos &&
                       value.find_first_not_of("0123456789.,+-eE%/:") == std::string::npos;
  return csvQuoted(formula || numeric ? "\u2060" + value : value);
}

std::string separatorName(char32_t separator) {
  switch (separator) {
    case U';':
      return "Semikolon";
    case U'\t':
      return "Tabulator";
    default:
      return "Komma";
  }
}

bool CsvReader::fail(long line, long column, const std::string& message) {
  error_ = place(line, column) + ": " + message;
  return false;
}

bool CsvReader::get(char32_t& c) {
  if (!ahead_.empty()) {
    c = ahead_.front().c;
    // line_ and column_ follow the character handed out, not the one read furthest, so reports
    // stay right while ahead_ is being emptied.
    line_ = ahead_.front().line;
    column_ = ahead_.front().column;
    ahead_.pop_front();
    return true;
  }
  if (!input_.next(c)) return false;
  line_ = input_.line();
  column_ = input_.column();
  return true;
}

// After a CR: the LF of a CR LF.
void CsvReader::skipLineFeed() {
  if (!ahead_.empty()) {
    if (ahead_.front().c == U'\n') ahead_.pop_front();
    return;
  }
  input_.skipIf(U'\n');
}

void CsvReader::findSeparator() {
  constexpr std::array<char32_t, 3> CANDIDATES = {U',', U';', U'\t'};
  std::array<std::size_t, 3> counts{};
  bool quoted = false;
  char32_t c = 0;
  while (ahead_.size() < MAX_LOOKAHEAD && input_.next(c)) {
    ahead_.push_back({c, input_.line(), input_.column()});
    // A doubled quote flips the state twice and so cancels out.
    if (c == U'"') quoted = !quoted;
    if (!quoted && (c == U'\n' || c == U'\r')) break;
    for (std::size_t k = 0; k < CANDIDATES.size(); ++k) {
      if (!quoted && c == CANDIDATES[k]) ++counts[k];
    }
  }
  separator_ = U',';
  std::size_t most = 0;
  for (std::size_t k = 0; k < CANDIDATES.size(); ++k) {
    // Only a strictly larger count wins, so a tie goes to the earlier candidate: one comma and one
    // semicolon give the comma.
    if (counts[k] > most) {
      most = counts[k];
      separator_ = CANDIDATES[k];
    }
  }
}

namespace {
void append(CsvField& field, char32_t c) {
  // A word joiner first keeps a spreadsheet from taking a text of digits for a
  // number (the spreadsheet form of the export writes one); it is no part of the value.
  if (c == 0x2060 && field.length == 0) return;
  // length goes on counting past the limit; a length above text.size() shows that the value was
  // cut.
  if (field.text.size() < CsvReader::MAX_FIELD_CHARACTERS) field.text.push_back(c);
  ++field.length;
}
}  // namespace

std::optional<CsvReader::FieldEnd> CsvReader::lineEnd(char32_t c) {
  if (c == U'\r') skipLineFeed();
  return FieldEnd::LINE;
}

std::optional<CsvReader::FieldEnd> CsvReader::readUnquoted(char32_t c, CsvField& field) {
  for (;;) {
    if (c == separator_) return FieldEnd::SEPARATOR;
    if (c == U'\n' || c == U'\r') return lineEnd(c);
    append(field, c);
    if (!get(c)) {
      if (error()) return std::nullopt;
      return FieldEnd::INPUT;
    }
  }
}

std::optional<CsvReader::FieldEnd> CsvReader::readField(char32_t c, CsvField& field) {
  if (c != U'"') return readUnquoted(c, field);
  // Kept for the error: an unclosed quote is reported where it opened, not at the end of the
  // input.
  const long openLine = line_;
  const long openColumn = column_;
  for (;;) {
    if (!get(c)) {
      if (error()) return std::nullopt;
      fail(openLine, openColumn, "das Anführungszeichen wird bis zum Dateiende nicht geschlossen");
      return std::nullopt;
    }
    if (c != U'"') {
      append(field, c);
      continue;
    }
    char32_t after = 0;
    if (!get(after)) {
      if (error()) return std::nullopt;
      return FieldEnd::INPUT;
    }
    // In "a""b" the quote after a is followed by another, so one quote joins the value and reading
    // goes on: a"b.
    if (after == U'"') {
      append(field, U'"');
      continue;
    }
    if (after == separator_) return FieldEnd::SEPARATOR;
    if (after == U'\n' || after == U'\r') return lineEnd(after);
    if (notes_ != nullptr) {
      (*notes_)(place(line_, column_) + ": nach dem schließenden Anführungszeichen steht " +
                quote(utf8(std::u32string(1, after))) + " statt eines " + separatorName(separator_) +
                "s; bis zum nächsten als Teil des Feldes gelesen");
    }
    // "ab"cd before a separator gives abcd; from here on a quote is a plain character.
    return readUnquoted(after, field);
  }
}

bool CsvReader::next(CsvRow& row) {
  // The cells of the row before keep their buffers for this one: no
  // allocation per cell. Those this row does not fill go at the end.
  std::size_t kept = 0;
  const bool read = readRow(row, kept);
  // Done after a failed read too, so that no cell of the row before is left over.
  row.fields.resize(kept);
  return read;
}

CsvField& CsvReader::cell(CsvRow& row, std::size_t kept) {
  CsvField& field = kept >= MAX_FIELDS         ? spare_
                    : kept < row.fields.size() ? row.fields[kept]
                                               : row.fields.emplace_back();
  field.text.clear();
  field.length = 0;
  return field;
}

bool CsvReader::readRow(CsvRow& row, std::size_t& kept) {
  row.fieldCount = 0;
  if (error_) return false;
  if (separator_ == 0) findSeparator();
  char32_t c = 0;
  // The end of the input here means no further row: a line break at the very end adds none, while
  // an empty line in between is a row with one empty field.
  if (!get(c)) return false;
  row.line = line_;
  for (;;) {
    CsvField& field = cell(row, kept);
    const auto end = readField(c, field);
    if (!end) return false;
    if (kept < MAX_FIELDS) ++kept;
    ++row.fieldCount;
    if (*end != FieldEnd::SEPARATOR) return true;
    // After a separator another field follows, perhaps an empty one at the end.
    if (!get(c)) {
      if (error()) return false;
      // Called for its effect: it clears or adds the cell, so "a;" at the end of the input gives
      // two fields.
      cell(row, kept);
      if (kept < MAX_FIELDS) ++kept;
      ++row.fieldCount;
      return true;
    }
  }
}

}  // namespace zpa::daten
