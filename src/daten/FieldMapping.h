#pragma once
// Which column of an import's input fills which field of a record file, from
// the names in the first row: the field's own German name or one of the names
// other programs give it (German and English spreadsheets, Thunderbird's
// address book export), or as the command line chooses.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "daten/RecordLayout.h"
#include "daten/Reports.h"
#include "daten/RowSource.h"

namespace zpa::daten {

// The field a column name stands for, without regard to case, blanks and
// punctuation ("Art.-Nr.", "PLZ", "Postleitzahl", "Privat: PLZ", "Zip Code"
// alike); -1 for none.
int fieldOfHeading(const RecordFormat& format, std::u32string_view heading);

// "--column SPALTE=FELD": the column by its name in the first row or its
// number from 1; an empty field leaves the column out.
struct ColumnChoice {
  std::string column;
  std::string field;
};

struct FieldMapping {
  std::vector<int> columnOf;  // a field's column, -1 when no column fills it
  // Columns that fill a field where the record's first choice is empty: the
  // business address of Thunderbird's export where the home address is
  // empty. alternatives[field][k] is the choice k + 2, -1 for none.
  std::vector<std::vector<int>> alternatives;
  // Fields of one group (the parts of an address) take their values from the
  // same choice, so that no address is made of two.
  std::vector<int> groupOf;
};

// Reports the columns that name no field and the fields no column fills.
// Nothing, reported, when two columns name one field, no column a field, or
// a choice names no column or no field: nothing is to be imported then.
std::optional<FieldMapping> mapColumns(const RecordFormat& format, const SourceRow& heading, Reports& report,
                                       const std::vector<ColumnChoice>& chosen = {});

// The column each field takes its value from in this row (-1: none).
std::vector<int> columnsForRow(const FieldMapping& mapping, const SourceRow& row);

}  // namespace zpa::daten
