/*
 * Joins German field names to the record engine's field positions at compile time, and brings
 * number text to a form with a set count of decimals. The name tables leave offset and width at
 * zero, withLayout fills them in, and the finished arrays back the spans of the constant
 * RecordFormat objects. The references that recordFormat returns point to those objects, so they
 * stay valid while the program runs. normalNumber lets isNumberText refuse bad text first, then
 * works on the digits as strings, without floating point.
 */
#include "daten/RecordLayout.h"

#include <algorithm>
#include <array>

namespace zpa::daten {

namespace {

constexpr int NUMBER_DECIMALS = 2;

// Pairs names and layouts by index alone: N makes the counts agree, but a name listed out of the
// layout's order would silently get another field's offset and width.
template <std::size_t N>
constexpr std::array<FieldInfo, N> withLayout(std::array<FieldInfo, N> fields,
                                              const std::array<FieldLayout, N>& layout) {
  for (std::size_t i = 0; i < N; ++i) {
    fields[i].offset = layout[i].offset;
    fields[i].width = layout[i].width;
  }
  return fields;
}

// The zeros are placeholders for offset and width, needed only to reach the later members. One
// table serves both address layouts, so their fields must come in the same order.
constexpr std::array<FieldInfo, 12> ADDRESS_NAMES = {{{"Anrede"},
                                                      {"Vorname"},
                                                      {"Name", 0, 0, -1, true},
                                                      {"Zusatz"},
                                                      {"Straße", 0, 0, -1, true},
                                                      {"Land"},
                                                      {"PLZ", 0, 0, -1, false, true},
                                                      {"Ort", 0, 0, -1, true},
                                                      {"Briefanrede"},
                                                      {"Telefon"},
                                                      {"Bemerkung 1"},
                                                      {"Bemerkung 2"}}};
constexpr auto ADDRESS_FIELDS = withLayout<12>(ADDRESS_NAMES, AddressRecord::FIELDS);
constexpr auto FIVE_DIGIT_ADDRESS_FIELDS = withLayout<12>(ADDRESS_NAMES, AddressRecord::FIVE_DIGIT_FIELDS);

constexpr auto ARTICLE_FIELDS = withLayout<13>({{{"Artikelnummer", 0, 0, -1, true},
                                                 {"Bezeichnung", 0, 0, -1, true},
                                                 {"Warengruppe"},
                                                 {"Verkaufspreis", 0, 0, NUMBER_DECIMALS, true},
                                                 {"Einkaufspreis", 0, 0, NUMBER_DECIMALS},
                                                 {"Lieferant", 0, 0, -1, true},
                                                 {"Bestellnummer"},
                                                 {"Telefon"},
                                                 {"Mindestbestand", 0, 0, NUMBER_DECIMALS},
                                                 {"Lagerbestand", 0, 0, NUMBER_DECIMALS},
                                                 {"Bemerkung 1"},
                                                 {"Bemerkung 2"},
                                                 {"Bemerkung 3"}}},
                                               ArticleRecord::FIELDS);

constexpr auto TEXT_BLOCK_FIELDS =
    withLayout<2>({{{"Name", 0, 0, -1, true}, {"Text", 0, 0, -1, true}}}, TextBlockRecord::FIELDS);

const RecordFormat ADDRESS{RecordKind::ADDRESS, ".ADR", "Adressdatei", AddressRecord::LENGTH, ADDRESS_FIELDS};
const RecordFormat FIVE_DIGIT_ADDRESS{
    RecordKind::ADDRESS,      ".ADR", "Adressdatei", AddressRecord::LENGTH, FIVE_DIGIT_ADDRESS_FIELDS,
    AddressLayout::FIVE_DIGIT};
const RecordFormat ARTICLE{RecordKind::ARTICLE, ".ART", "Artikeldatei", ArticleRecord::LENGTH,
                           ARTICLE_FIELDS};
const RecordFormat TEXT_BLOCK{RecordKind::TEXT_BLOCK, ".TBS", "Textbausteindatei", TextBlockRecord::LENGTH,
                              TEXT_BLOCK_FIELDS};

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// ARTICLE_PICK shares the article format, so the kind in the result can differ from the kind asked
// for.
const RecordFormat& recordFormat(RecordKind kind) {
  switch (kind) {
    case RecordKind::ARTICLE:
    case RecordKind::ARTICLE_PICK:
      return ARTICLE;
    case RecordKind::TEXT_BLOCK:
      return TEXT_BLOCK;
    case RecordKind::ADDRESS:
      break;
  }
  return ADDRESS;
}

const RecordFormat& recordFormat(RecordKind kind, AddressLayout layout) {
  if (kind == RecordKind::ADDRESS && layout == AddressLayout::FIVE_DIGIT) return FIVE_DIGIT_ADDRESS;
  return recordFormat(kind);
}

// Cuts the directory off first, so a dot in a folder name is not taken for an extension. A name
// whose only dot stands in front, such as ".ADR", has no kind. Both address layouts share ".ADR",
// so the result can't tell them apart.
std::optional<RecordKind> kindOfFile(std::string_view fileName) {
  const auto slash = fileName.find_last_of('/');
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  const auto dot = fileName.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string extension;
  for (char c : fileName.substr(dot)) extension.push_back(upper(c));
  for (const RecordFormat* format : {&ADDRESS, &ARTICLE, &TEXT_BLOCK}) {
    if (extension == format->extension) return format->kind;
  }
  return std::nullopt;
}

std::string headerRecord(int length, std::int16_t lastRecord) {
  std::string text = headerText(lastRecord);
  text.resize(static_cast<std::size_t>(length), ' ');
  return text;
}

std::string headerRecord(const RecordFormat& format, std::int16_t lastRecord) {
  return headerBytes(format.kind, format.layout, lastRecord);
}

// Drops at most one sign, so "+-5" fails; "5." and ".5" pass, while "", "-" and "." fail for want
// of a digit.
bool isNumberText(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  bool digits = false;
  bool point = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

std::optional<FieldNumber> normalNumber(std::string_view text, int decimals) {
  std::string s(text);
  // A German spreadsheet writes the decimal comma.
  if (s.find('.') == std::string::npos && std::count(s.begin(), s.end(), ',') == 1) {
    // Done only without a point and with a single comma, so "1,234.50" and "1,2,3" stay as they
    // are and are refused below. "1,234" reads as 1.234, not as a thousand.
    std::replace(s.begin(), s.end(), ',', '.');
  }
  if (!isNumberText(s)) return std::nullopt;
  bool minus = s.front() == '-';
  if (s.front() == '-' || s.front() == '+') s.erase(0, 1);
  if (s.find('.') == std::string::npos) s.push_back('.');
  const auto d = static_cast<std::size_t>(decimals);
  const std::size_t point = s.find('.');
  std::string digits = s.substr(0, point);
  std::string fraction = s.substr(point + 1);
  FieldNumber number;
  if (fraction.size() > d) {
    const std::string_view dropped = std::string_view(fraction).substr(d);
    // Dropped zeros lose nothing: "1.500" at two decimals is not marked as rounded, "1.501" is.
    number.rounded = dropped.find_first_not_of('0') != std::string_view::npos;
    // The first dropped digit decides alone. The sign is held apart, so "-0.005" rounds away from
    // zero to "-0.01".
    const bool up = dropped.front() >= '5';
    fraction.resize(d);
    if (up) {
      // Adds one in the last place kept, carrying through the digits.
      std::string all = digits + fraction;
      std::size_t k = all.size();
      while (k > 0 && all[k - 1] == '9') all[--k] = '0';
      // Nines all the way: "9.995" leaves "999", which became "000" and now "1000", split below
      // from its end into "10" and "00".
      if (k == 0) {
        all.insert(0, 1, '1');
      } else {
        ++all[k - 1];
      }
      digits = all.substr(0, all.size() - d);
      fraction = all.substr(all.size() - d);
    }
  }
  fraction.resize(d, '0');
  // min covers digits that are empty or all zeros, where the search gives npos: everything goes
  // and the next line puts back one zero.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  if (digits.empty()) digits = "0";
  // Tested after rounding, so "-0.004" gives "0.00" as well.
  if ((digits + fraction).find_first_not_of('0') == std::string::npos) minus = false;
  number.text = (minus ? "-" : "") + digits + (d > 0 ? "." + fraction : std::string());
  return number;
}

}  // namespace zpa::daten
