#include "daten/ImportedValues.h"

#include <algorithm>
#include <string_view>

#include "base/Text.h"
#include "codepage/Cp437.h"
#include "daten/LetterInput.h"
#include "daten/StandIn.h"
#include "daten/Utf8Input.h"

namespace zpa::daten {

namespace {

// A value as the input has it, for a report; a long one is shortened.
std::string typedValue(const SourceCell& cell) {
  constexpr std::size_t SHOWN = 40;
  const std::string text = withoutTrailingBlanks(utf8(cell.text));
  if (cell.length <= SHOWN) return quote(text);
  return quote(utf8(std::u32string_view(cell.text).substr(0, SHOWN)) + "…") + " (" +
         std::to_string(cell.length) + " Zeichen)";
}

// Where a value stands, put into words only for a report: most values have none.
struct Where {
  const std::string& record;
  std::size_t column;
  std::string_view at;  // given: stands for the record and the column
  std::string_view field;
  std::string text() const {
    return (at.empty() ? record + ", Spalte " + std::to_string(column) : std::string(at)) + " (" +
           std::string(field) + "): ";
  }
};

// The first mark a letter may take (all of them lie above it).
constexpr char32_t FIRST_MARK = 0x0300;

// The cell's characters in code page 437, a letter and a combining mark after
// it taken as one letter, without trailing blanks. A field has one line: a
// line break in the cell (CR LF, LF or CR) is one blank.
std::string cp437Value(std::u32string_view text, const Where& where, Reports& report) {
  std::string value;
  std::size_t breaks = 0;
  for (std::size_t k = 0; k < text.size();) {
    // Printable ASCII is the same byte in code page 437 (most of any input).
    if (text[k] >= 0x20 && text[k] < 0x7F && (k + 1 == text.size() || text[k + 1] < FIRST_MARK)) {
      value.push_back(static_cast<char>(text[k++]));
      continue;
    }
    if (text[k] == U'\r' || text[k] == U'\n') {
      k += text[k] == U'\r' && k + 1 < text.size() && text[k + 1] == U'\n' ? 2U : 1U;
      value.push_back(' ');
      ++breaks;
      continue;
    }
    const std::size_t taken = k + 1 < text.size() && composedLetter(text[k], text[k + 1]) != 0 ? 2 : 1;
    const std::u32string_view source = text.substr(k, taken);
    k += taken;
    const Cp437Char c = toCp437Char(letterOf(source));
    if (!c.exact) report(where.text() + missingCharacter(source, c));
    value += c.bytes;
  }
  if (breaks > 0) {
    report(where.text() +
           (breaks == 1 ? std::string("ein Zeilenumbruch im Feld, durch ein Leerzeichen ersetzt")
                        : std::to_string(breaks) + " Zeilenumbrüche im Feld, durch Leerzeichen ersetzt"));
  }
  return withoutTrailingBlanks(value);
}

// A value on its way into its field; capped: the input had more characters
// than the reader kept, so they are lost too.
struct Value {
  std::string bytes;
  bool capped = false;
};

// A number field takes the number in its normal form. A value too wide for it
// is left out, not cut: cut, it would be another number.
void makeNumber(const FieldInfo& field, const SourceCell* cell, const Where& where, Value& value,
                Reports& report) {
  const auto width = static_cast<std::size_t>(field.width);
  const std::string typed = cell != nullptr ? typedValue(*cell) : std::string();
  const auto number = normalNumber(withoutGrouping(value.bytes), field.decimals);
  if (!number) {
    if (value.bytes.size() > width || value.capped) {
      report(where.text() + typed + " ist keine Zahl und für das Feld (" + std::to_string(width) +
             " Zeichen) zu lang; nicht übernommen, das Feld bleibt leer");
      value = Value{};
    } else {
      report(where.text() + typed + " ist keine Zahl; als Text übernommen, zPA rechnet damit nicht richtig");
    }
    return;
  }
  if (number->text.size() > width) {
    report(where.text() + typed + " ist für das Feld zu groß: " + quote(number->text) + " hat " +
           std::to_string(number->text.size()) + " Zeichen, das Feld " + std::to_string(width) +
           "; nicht übernommen, das Feld bleibt leer");
    value = Value{};
    return;
  }
  if (number->rounded) {
    report(where.text() + typed + " hat mehr als " + std::to_string(field.decimals) +
           " Dezimalstellen; auf " + quote(number->text) + " gerundet");
  }
  value.bytes = number->text;
}

// Four digits in the DOS layout's field; four or five where the field has
// room for five (Austria and Switzerland have four).
void checkPostcode(const FieldInfo& field, const std::string& value, const Where& where, Reports& report) {
  if (value.empty()) return;
  const bool fiveWide = field.width >= 5;
  const bool digits = value.find_first_not_of("0123456789") == std::string::npos;
  if (digits && (value.size() == 4 || (fiveWide && value.size() == 5))) return;
  report(where.text() + quote(toUtf8(value)) +
         (fiveWide ? " ist keine Postleitzahl aus vier oder fünf Ziffern"
                   : " ist keine vierstellige Postleitzahl"));
}

// Cuts the value to the field's width and says what is lost.
void cutToWidth(const FieldInfo& field, const SourceCell* cell, const Where& where, Value& value,
                Reports& report) {
  const auto width = static_cast<std::size_t>(field.width);
  if (value.bytes.size() <= width && !value.capped) return;
  const std::size_t cut = value.bytes.size() > width ? value.bytes.size() - width : 0;
  const std::size_t characters = value.capped ? cell->length - cell->text.size() + cut : 0;
  const std::string lost = !value.capped
                               ? "es fehlt " + quote(toUtf8(std::string_view(value.bytes).substr(width)))
                           : characters == 1 ? std::string("es fehlt 1 Zeichen")
                                             : "es fehlen " + std::to_string(characters) + " Zeichen";
  report(where.text() + "auf " + std::to_string(width) + " Zeichen gekürzt, " + lost);
  value.bytes.resize(std::min(value.bytes.size(), width));
}

// Digits in groups of three between the marks, the first group of one to three.
bool groupedDigits(std::string_view digits, char mark) {
  std::size_t group = 0;
  std::size_t groups = 0;
  for (std::size_t k = 0; k <= digits.size(); ++k) {
    if (k == digits.size() || digits[k] == mark) {
      if (group == 0 || group > 3 || (groups > 0 && group != 3)) return false;
      ++groups;
      group = 0;
    } else if (digits[k] >= '0' && digits[k] <= '9') {
      ++group;
    } else {
      return false;
    }
  }
  return groups > 1;
}

}  // namespace

std::string withoutGrouping(std::string_view text) {
  std::string s(text);
  for (std::string_view currency : {" €", "€", " EUR", "EUR"}) {
    // In code page 437 there is no €: the cell's € came in as "EUR".
    if (s.size() > currency.size() && s.ends_with(currency)) {
      s.resize(s.size() - currency.size());
      break;
    }
  }
  const std::size_t sign = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  const auto point = s.rfind('.');
  const auto comma = s.rfind(',');
  // The mark that comes last is the decimal mark, unless it comes more than once.
  char thousands = 0;
  if (point != std::string::npos && comma != std::string::npos) {
    thousands = point < comma ? '.' : ',';
  } else if (point != std::string::npos && s.find('.') != point) {
    thousands = '.';
  } else if (comma != std::string::npos && s.find(',') != comma) {
    thousands = ',';
  }
  if (thousands == 0) return s;
  const char decimal = thousands == '.' ? ',' : '.';
  const auto decimalAt = s.find(decimal);
  const std::string whole =
      s.substr(sign, decimalAt == std::string::npos ? std::string::npos : decimalAt - sign);
  const std::string fraction = decimalAt == std::string::npos ? std::string() : s.substr(decimalAt + 1);
  if (!groupedDigits(whole, thousands) || fraction.find_first_not_of("0123456789") != std::string::npos)
    return std::string(text);
  std::string out = s.substr(0, sign);
  for (char c : whole) {
    if (c != thousands) out.push_back(c);
  }
  if (decimalAt != std::string::npos) out += "." + fraction;
  return out;
}

std::string fieldValue(const FieldInfo& field, const SourceCell* cell, const std::string& record,
                       std::size_t column, bool standardRow, Reports& report, std::string_view at) {
  const Where where{record, column, at, field.name};
  Value value;
  if (cell != nullptr) {
    // "12,50 €": the euro sign after a price is no character to report, it goes.
    std::u32string_view typed = cell->text;
    if (field.decimals >= 0 && typed.ends_with(U'€')) typed.remove_suffix(1);
    value = Value{cp437Value(typed, where, report), cell->length > cell->text.size()};
  }
  if (field.decimals >= 0 && !value.bytes.empty()) makeNumber(field, cell, where, value, report);
  if (field.postcode) checkPostcode(field, value.bytes, where, report);
  cutToWidth(field, cell, where, value, report);
  if (field.mandatory && !standardRow && cell != nullptr &&
      value.bytes.find_first_not_of(' ') == std::string::npos) {
    report(where.text() + "das Feld ist leer, zPA verlangt es aber");
  }
  return value.bytes;
}

std::string importedRecord(const RecordFormat& format, const FieldMapping& mapping, const SourceRow& row,
                           const std::string& record, bool standardRow, Reports& report) {
  std::string bytes(static_cast<std::size_t>(format.length), ' ');
  const std::vector<int> columns = columnsForRow(mapping, row);
  for (std::size_t i = 0; i < format.fields.size(); ++i) {
    const int column = columns[i];
    const SourceCell* cell = column >= 0 ? &row.fields[static_cast<std::size_t>(column)] : nullptr;
    const auto at = static_cast<std::size_t>(column);
    const std::string value = fieldValue(
        format.fields[i], cell, record, static_cast<std::size_t>(column) + 1, standardRow, report,
        column >= 0 && at < row.places.size() ? std::string_view(row.places[at]) : std::string_view());
    bytes.replace(static_cast<std::size_t>(format.fields[i].offset), value.size(), value);
  }
  return bytes;
}

}  // namespace zpa::daten
