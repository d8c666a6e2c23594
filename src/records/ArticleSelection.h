#pragma once
// The article selection (editor key F3): a window over the lower half of the
// editor shows one article of the current article file; a quantity typed for
// it writes the article as a priced line into the text at the editor's cursor.

#include <functional>
#include <string>
#include <string_view>

#include "dialog/ErrorHandler.h"
#include "dialog/FieldInput.h"
#include "dialog/Mask.h"
#include "dialog/MessageLine.h"
#include "platform/Machine.h"
#include "records/RecordFile.h"
#include "records/RecordScreen.h"

namespace zpa {

// What the selection needs of the editor it writes into.
struct TextCursor {
  // Puts CP437 text into the cells of the cursor's text line from column on,
  // in normal video; nothing goes past column 80.
  std::function<void(int column, std::string_view cp437Text)> writeAtCursor;
  // The next text line; the window scrolls when the cursor is on its last row.
  std::function<void()> lineDown;
};

struct ArticleSelectionContext : DialogContext {
  RecordScreen& records;
  CurrentRecordFiles& currentFiles;
  TextCursor cursor;
};

// A number in a picture of "#" and at most one ".": right-aligned in as many
// positions as the picture has, rounded half away from zero to the places
// after the point, "0" before the point below 1, a minus sign directly before
// the first digit. A value too wide comes out as "%" and all its digits, longer
// than the picture. A value that rounds to zero carries no minus sign.
std::string formatPattern(double value, std::string_view pattern);

// The article line's total, unit price times quantity, is taken only inside this range.
inline constexpr double LOWEST_TOTAL = -99999.99;
inline constexpr double HIGHEST_TOTAL = 999999.99;

class ArticleSelection {
 public:
  explicit ArticleSelection(const ArticleSelectionContext& c);

  // The editor has made room: its cursor is on row 12 or above, its window
  // ends at row 12 and rows 14-19 are blank. Returns on Esc with the article
  // file closed and its position remembered.
  void selectArticles();

  // The text line of one article: quantity at columns 6-8, description
  // 11-48, article number 50-57, unit price 60-67, total 69-77.
  void writeArticleLine(double quantity, double unitPrice, double total);

 private:
  // Handles one quantity typed; the window goes on in every case.
  void takeQuantity(const std::string& quantityText);
  void endSelection();

  Machine& pc_;
  MessageLine& messages_;
  FieldEditor& fields_;
  Mask& mask_;
  ErrorHandler& errors_;
  RecordScreen& records_;
  CurrentRecordFiles& currentFiles_;
  const Settings& settings_;
  TextCursor cursor_;
};

}  // namespace zpa
