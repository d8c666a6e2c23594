#pragma once
// What a record import reads, whatever the input's format: a first row that
// names the columns, then rows of cells in the same order. A reader of a new
// format (CSV is one) yields these rows; naming the columns' fields, turning
// cells into field values and writing the record file are the same for all.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zpa::daten {

struct SourceCell {
  std::u32string text;     // the characters kept; a reader may keep fewer than the input had
  std::size_t length = 0;  // characters in the input
};

struct SourceRow {
  std::vector<SourceCell> fields;  // the cells kept, one a column
  std::size_t fieldCount = 0;      // cells in the input
  long line = 0;                   // the input's line the row begins on, for reports
  // Where each cell stands, for reports, when that is not the row's line and
  // the cell's column (a vCard's values stand on lines of their own).
  std::vector<std::string> places;
  bool blank() const { return fieldCount == 1 && fields[0].length == 0; }
};

class RowSource {
 public:
  virtual ~RowSource() = default;
  // The next row, the first one the column names; false at the end of the
  // input or on an error (error() then says where and what).
  virtual bool next(SourceRow& row) = 0;
  virtual const std::optional<std::string>& error() const = 0;
};

}  // namespace zpa::daten
