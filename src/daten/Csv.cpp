#include "daten/Csv.h"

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

bool CsvReader::fail(long line, long column, const std::string& message) {
  error_ = place(line, column) + ": " + message;
  return false;
}

namespace {
void append(CsvField& field, char32_t c) {
  if (field.text.size() < CsvReader::MAX_FIELD_CHARACTERS) field.text.push_back(c);
  ++field.length;
}
}  // namespace

bool CsvReader::next(CsvRow& row) {
  row.fields.clear();
  row.fieldCount = 0;
  if (error_) return false;
  char32_t c = 0;
  if (!input_.next(c)) return false;
  row.line = input_.line();
  CsvField field;
  auto finishField = [&row, &field] {
    if (row.fields.size() < MAX_FIELDS) row.fields.push_back(std::move(field));
    ++row.fieldCount;
    field = CsvField{};
  };
  for (;;) {
    // c is the first character of a field.
    if (c == '"') {
      const long openLine = input_.line();
      const long openColumn = input_.column();
      for (;;) {
        if (!input_.next(c)) {
          if (input_.error()) return false;
          return fail(openLine, openColumn, "das Anführungszeichen wird bis zum Dateiende nicht geschlossen");
        }
        if (c != '"') {
          append(field, c);
          continue;
        }
        char32_t after = 0;
        if (!input_.next(after)) {
          if (input_.error()) return false;
          finishField();
          return true;
        }
        if (after == '"') {
          append(field, '"');
          continue;
        }
        if (after == ',') break;
        if (after == '\n' || after == '\r') {
          if (after == '\r') input_.skipIf('\n');
          finishField();
          return true;
        }
        return fail(input_.line(), input_.column(),
                    "nach dem schließenden Anführungszeichen muss ein Komma oder das Zeilenende folgen");
      }
    } else {
      for (;;) {
        if (c == ',') break;
        if (c == '\n' || c == '\r') {
          if (c == '\r') input_.skipIf('\n');
          finishField();
          return true;
        }
        if (c == '"') {
          return fail(input_.line(), input_.column(),
                      "ein Anführungszeichen mitten im Feld; ein Feld mit Anführungszeichen muss ganz in "
                      "Anführungszeichen stehen und jedes innere verdoppeln");
        }
        append(field, c);
        if (!input_.next(c)) {
          if (input_.error()) return false;
          finishField();
          return true;
        }
      }
    }
    // After a comma: another field follows, perhaps an empty one at the end.
    finishField();
    if (!input_.next(c)) {
      if (input_.error()) return false;
      finishField();
      return true;
    }
    if (c == '\n' || c == '\r') {
      if (c == '\r') input_.skipIf('\n');
      finishField();
      return true;
    }
  }
}

}  // namespace zpa::daten
