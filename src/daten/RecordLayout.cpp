#include "daten/RecordLayout.h"

#include <algorithm>
#include <array>

namespace zpa::daten {

namespace {

constexpr int NUMBER_DECIMALS = 2;

template <std::size_t N>
constexpr std::array<FieldInfo, N> withLayout(std::array<FieldInfo, N> fields,
                                              const std::array<FieldLayout, N>& layout) {
  for (std::size_t i = 0; i < N; ++i) {
    fields[i].offset = layout[i].offset;
    fields[i].width = layout[i].width;
  }
  return fields;
}

constexpr auto ADDRESS_FIELDS = withLayout<12>({{{"Anrede"},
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
                                                 {"Bemerkung 2"}}},
                                               AddressRecord::FIELDS);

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
const RecordFormat ARTICLE{RecordKind::ARTICLE, ".ART", "Artikeldatei", ArticleRecord::LENGTH,
                           ARTICLE_FIELDS};
const RecordFormat TEXT_BLOCK{RecordKind::TEXT_BLOCK, ".TBS", "Textbausteindatei", TextBlockRecord::LENGTH,
                              TEXT_BLOCK_FIELDS};

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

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

bool isNumberText(std::string_view text) {
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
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

std::optional<std::string> normalNumber(std::string_view text, int decimals) {
  std::string s(text);
  // A German spreadsheet writes the decimal comma.
  if (s.find('.') == std::string::npos && std::count(s.begin(), s.end(), ',') == 1) {
    std::replace(s.begin(), s.end(), ',', '.');
  }
  if (!isNumberText(s)) return std::nullopt;
  bool minus = s.front() == '-';
  if (minus) s.erase(0, 1);
  auto point = s.find('.');
  if (point == std::string::npos) {
    s.push_back('.');
    point = s.size() - 1;
  }
  // Zeros past the decimals go; more decimals than the field has are no value for it.
  while (s.size() - point - 1 > static_cast<std::size_t>(decimals) && s.back() == '0') s.pop_back();
  if (s.size() - point - 1 > static_cast<std::size_t>(decimals)) return std::nullopt;
  while (s.size() - point - 1 < static_cast<std::size_t>(decimals)) s.push_back('0');
  const std::size_t firstDigit = std::min(s.find_first_not_of('0'), point);
  s.erase(0, firstDigit);
  if (s.front() == '.') s.insert(0, 1, '0');
  if (decimals == 0) s.pop_back();
  if (s.find_first_of("123456789") == std::string::npos) minus = false;
  return minus ? "-" + s : s;
}

}  // namespace zpa::daten
