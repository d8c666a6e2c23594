#include "records/ArticleSelection.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/Cp437.h"
#include "platform/DosError.h"

namespace zpa {

namespace {
constexpr int MSG_RESULT_TOO_LARGE = 14;
constexpr int MSG_NO_RECORD = 19;

constexpr int PROMPT_ROW = 23;
constexpr FieldDescriptor QUANTITY_FIELD{18, 7, 3, 1};  // NUMBER, no decimals

// Columns of the article line.
constexpr int QUANTITY_COLUMN = 6;
constexpr int DESCRIPTION_COLUMN = 11;
constexpr int NUMBER_COLUMN = 50;
constexpr int PRICE_COLUMN = 60;
constexpr int TOTAL_COLUMN = 69;

// Mask values of the article-selection form.
constexpr std::size_t NUMBER_VALUE = 1;
constexpr std::size_t DESCRIPTION_VALUE = 2;
constexpr std::size_t PRICE_VALUE = 3;

constexpr int SIGNIFICANT_DIGITS = 15;  // what a double holds for certain

void addOne(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

// magnitude rounded half away from zero to `decimals` places, as digits with
// a point. The value is taken at 15 significant digits first, so that a
// product such as 3 x 12.345 (37.03499999... in binary) rounds as reckoned.
std::string roundedMagnitude(double magnitude, int decimals) {
  std::array<char, 48> text{};
  std::snprintf(text.data(), text.size(), "%.*e", SIGNIFICANT_DIGITS - 1, magnitude);
  const std::string scientific(text.data());
  const std::size_t e = scientific.find('e');
  std::string significant;
  for (std::size_t i = 0; i < e; ++i)
    if (scientific[i] != '.') significant.push_back(scientific[i]);
  const int exponent = std::atoi(scientific.c_str() + e + 1);

  // The first `keep` significant digits form the value times 10^decimals.
  const int keep = exponent + 1 + decimals;
  std::string scaled;
  if (keep >= static_cast<int>(significant.size())) {
    scaled = significant + std::string(static_cast<std::size_t>(keep) - significant.size(), '0');
  } else if (keep >= 0) {
    scaled = significant.substr(0, static_cast<std::size_t>(keep));
    if (significant[static_cast<std::size_t>(keep)] >= '5') addOne(scaled);
  }
  const std::size_t first = scaled.find_first_not_of('0');
  scaled.erase(0, first == std::string::npos ? scaled.size() : first);
  const auto minimum = static_cast<std::size_t>(decimals) + 1;
  if (scaled.size() < minimum) scaled.insert(0, minimum - scaled.size(), '0');
  if (decimals > 0) scaled.insert(scaled.size() - static_cast<std::size_t>(decimals), 1, '.');
  return scaled;
}
}  // namespace

std::string formatPattern(double value, std::string_view pattern) {
  const std::size_t point = pattern.find('.');
  const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - point - 1);
  if (!std::isfinite(value)) return "%" + std::string(pattern.size(), '*');
  std::string text = roundedMagnitude(std::fabs(value), decimals);
  if (value < 0 && text.find_first_not_of("0.") != std::string::npos) text.insert(0, 1, '-');
  if (text.size() > pattern.size()) return "%" + text;
  return std::string(pattern.size() - text.size(), ' ') + text;
}

ArticleSelection::ArticleSelection(const ArticleSelectionCollaborators& c)
    : pc_(c.pc),
      messages_(c.messages),
      fields_(c.fields),
      mask_(c.mask),
      errors_(c.errors),
      records_(c.records),
      currentFiles_(c.currentFiles),
      cursor_(c.cursor) {}

void ArticleSelection::selectArticles() {
  Console& console = pc_.console;
  records_.pickMode = 1;
  records_.maintainRecords(RecordKind::ARTICLE_PICK);
  for (;;) {
    console.color(7, 0);
    console.locate(PROMPT_ROW, 1);
    console.print(cp437("Übernahme in den Text durch Eingabe einer Menge."));
    console.locate(QUANTITY_FIELD.row, QUANTITY_FIELD.column);
    console.print("   ");
    fields_.editField(QUANTITY_FIELD);
    switch (fields_.fieldExit) {
      case EXIT_ESCAPE:
        endSelection();
        return;
      case EXIT_NEXT:
        takeQuantity(fields_.fieldText);
        break;
      case EXIT_FUNCTION_KEY:
        switch (fields_.functionKeyNumber) {
          case 5:
            records_.dataFileMenu();
            records_.drawLegend();
            break;
          case 7:
            records_.stepBackward();
            break;
          case 9:
            records_.stepForward();
            break;
          case 10:
            records_.searchRecords();
            records_.drawLegend();
            break;
          default:
            break;  // the keys of the maintenance screen that change records mean nothing here
        }
        break;
      default:
        break;  // Home, End, PgUp, PgDn, Up, Shift+Tab: the field again
    }
  }
}

void ArticleSelection::takeQuantity(const std::string& quantityText) {
  const double quantity = decimalTextValue(quantityText);
  if (quantity == 0) {
    records_.stepForward();
    return;
  }
  // An empty article file (or one that could not be read) shows no article:
  // there is nothing to write.
  if (records_.recordShown == 0) {
    messages_.showMessage(MSG_NO_RECORD);
    return;
  }
  const double unitPrice = decimalTextValue(mask_.maskValue[PRICE_VALUE]);
  const double total = unitPrice * quantity;
  if (!(total >= LOWEST_TOTAL && total <= HIGHEST_TOTAL)) {
    messages_.showMessage(MSG_RESULT_TOO_LARGE);
    return;
  }
  writeArticleLine(quantity, unitPrice, total);
  cursor_.lineDown();
  records_.stepForward();
}

void ArticleSelection::writeArticleLine(double quantity, double unitPrice, double total) {
  // A mask value in the full width of its record field, blanks included.
  const auto asStored = [this](std::size_t value, int recordField) {
    const auto width =
        static_cast<std::size_t>(ArticleRecord::FIELDS[static_cast<std::size_t>(recordField)].width);
    std::string text = mask_.maskValue[value].substr(0, width);
    text.resize(width, ' ');
    return text;
  };
  cursor_.writeAtCursor(QUANTITY_COLUMN, formatPattern(quantity, "###"));
  cursor_.writeAtCursor(DESCRIPTION_COLUMN, asStored(DESCRIPTION_VALUE, ArticleRecord::DESCRIPTION));
  cursor_.writeAtCursor(NUMBER_COLUMN, asStored(NUMBER_VALUE, ArticleRecord::NUMBER));
  cursor_.writeAtCursor(PRICE_COLUMN, formatPattern(unitPrice, "#####.##"));
  cursor_.writeAtCursor(TOTAL_COLUMN, formatPattern(total, "######.##"));
}

void ArticleSelection::endSelection() {
  RecordFile& file = records_.file;
  if (const int error = file.close(); error != dos::OK) errors_.errorHandler(error, Region::RECORD_FILE);
  const std::string& name = file.name();
  currentFiles_.rememberFile(RecordKind::ARTICLE_PICK, name.substr(0, name.find('.')), file.currentRecord);
  records_.pickMode = 0;
}

}  // namespace zpa
