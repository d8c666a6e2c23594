/*
 * Runs the article selection: the record screen shows an article, and the quantity typed for it
 * decides whether it becomes a line of the text. selectArticles opens the screen in pick mode and
 * repeats the quantity field until Esc, passing quantities to takeQuantity and some function keys
 * to the record screen. takeQuantity reads the price from the mask, checks the total, writes the
 * line through the editor's callbacks and moves on to the next article. endSelection closes the
 * file and leaves pick mode.
 */
#include "records/ArticleSelection.h"

#include "base/Messages.h"
#include "base/NumberPattern.h"
#include "codepage/Cp437.h"
#include "platform/DosError.h"

namespace zpa {

namespace {

constexpr int PROMPT_ROW = 23;
constexpr FieldDescriptor QUANTITY_FIELD{18, 7, 3, fieldFlags(NUMBER)};  // no decimals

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

}  // namespace

// The point splits the picture into places before and after it: "#####.##" gives 5 and 2, "###"
// gives 3 and 0.
std::string formatPattern(double value, std::string_view pattern) {
  const std::size_t point = pattern.find('.');
  if (point == std::string_view::npos) return formatPicture(value, static_cast<int>(pattern.size()), 0);
  return formatPicture(value, static_cast<int>(point), static_cast<int>(pattern.size() - point - 1));
}

// cursor_ is a copy of the callbacks; whatever they refer to has to live as long as this object.
ArticleSelection::ArticleSelection(const ArticleSelectionContext& c)
    : pc_(c.pc),
      messages_(c.messages),
      fields_(c.fields),
      mask_(c.mask),
      errors_(c.errors),
      records_(c.records),
      currentFiles_(c.currentFiles),
      settings_(c.settings),
      cursor_(c.cursor) {}

void ArticleSelection::selectArticles() {
  Console& console = pc_.console;
  // Set before the screen opens; while it is not 0, dataFileMenu offers changing the file but
  // neither creating nor deleting one.
  records_.pickMode = 1;
  records_.maintainRecords(RecordKind::ARTICLE_PICK);
  for (;;) {
    // Colour and prompt are set anew in each round because the file menu changes the colour and
    // writes over row 23.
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
  const double quantity = leadingNumber(quantityText, PlusSign::ALLOWED);
  // A quantity of 0 skips the article: nothing is written and the text cursor stays.
  if (quantity == 0) {
    records_.stepForward();
    return;
  }
  // An empty article file (or one that could not be read) shows no article:
  // there is nothing to write.
  if (records_.recordShown == 0) {
    messages_.showMessage(msg::NO_RECORD);
    return;
  }
  const double unitPrice = leadingNumber(mask_.maskValue[PRICE_VALUE], PlusSign::ALLOWED);
  const double total = unitPrice * quantity;
  // Both limits fill the nine positions of "######.##": -99999.99 and 999999.99. 999 pieces at
  // 1001.00 make 999999.00 and pass; at 1001.01 they make 1000008.99 and are refused, with article
  // and text line unchanged. Written as a negation, the test also refuses a total that is not a
  // number.
  if (!(total >= LOWEST_TOTAL && total <= HIGHEST_TOTAL)) {
    messages_.showMessage(msg::RESULT_TOO_LARGE);
    return;
  }
  // The line is written first, since it takes number and description from the mask of the article
  // still shown and goes to the cursor's present line.
  writeArticleLine(quantity, unitPrice, total);
  cursor_.lineDown();
  records_.stepForward();
}

void ArticleSelection::writeArticleLine(double quantity, double unitPrice, double total) {
  // A mask value in the full width of its record field, blanks included.
  const auto asStored = [this](std::size_t value, int recordField) {
    const auto width =
        static_cast<std::size_t>(ArticleRecord::FIELDS[static_cast<std::size_t>(recordField)].width);
    // Cut or padded to the field's width, so that the blanks also overwrite what stood in those
    // cells: "4711" in the eight columns of the number gets four blanks.
    std::string text = mask_.maskValue[value].substr(0, width);
    text.resize(width, ' ');
    return text;
  };
  cursor_.writeAtCursor(QUANTITY_COLUMN, formatPattern(quantity, "###"));
  cursor_.writeAtCursor(DESCRIPTION_COLUMN, asStored(DESCRIPTION_VALUE, ArticleRecord::DESCRIPTION));
  cursor_.writeAtCursor(NUMBER_COLUMN, asStored(NUMBER_VALUE, ArticleRecord::NUMBER));
  cursor_.writeAtCursor(PRICE_COLUMN, settings_.decimalText(formatPattern(unitPrice, "#####.##")));
  cursor_.writeAtCursor(TOTAL_COLUMN, settings_.decimalText(formatPattern(total, "######.##")));
}

void ArticleSelection::endSelection() {
  RecordFile& file = records_.file;
  // A failed close is reported, but the file's position is still remembered and pick mode still
  // ends.
  if (const int error = file.close(); error != dos::OK) errors_.errorHandler(error, Region::RECORD_FILE);
  const std::string& name = file.name();
  // The name is stored up to its first point, without the extension; a name with no point is kept
  // whole.
  currentFiles_.rememberFile(RecordKind::ARTICLE_PICK, name.substr(0, name.find('.')), file.currentRecord);
  records_.pickMode = 0;
}

}  // namespace zpa
