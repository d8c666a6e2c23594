#pragma once
// Which column of an import's input fills which field of a record file, from
// the names in the first row.

#include <optional>
#include <string_view>
#include <vector>

#include "daten/RecordLayout.h"
#include "daten/Reports.h"
#include "daten/RowSource.h"

namespace zpa::daten {

// The field a column name stands for: its German name without regard to case
// and to blanks around it, "Postleitzahl" and "Strasse" as they are also
// written; -1 for none.
int fieldOfHeading(const RecordFormat& format, std::u32string_view heading);

struct FieldMapping {
  std::vector<int> columnOf;  // a field's column, -1 when no column fills it
};

// Reports the columns that name no field and the fields no column fills.
// Nothing, reported, when two columns name one field or no column a field:
// nothing is to be imported then.
std::optional<FieldMapping> mapColumns(const RecordFormat& format, const SourceRow& heading, Reports& report);

}  // namespace zpa::daten
