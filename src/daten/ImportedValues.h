#pragma once
// The record an import makes of one row of its input: each cell as the CP437
// value of its field, with a report of everything that was changed or left out.

#include <string>
#include <string_view>

#include "daten/FieldMapping.h"
#include "daten/RecordLayout.h"
#include "daten/Reports.h"
#include "daten/RowSource.h"

namespace zpa::daten {

// A field's value from its cell (nothing: no column fills the field), which
// stands in the given column of the record that reports call record
// ("Datensatz 3 (Zeile 4)"), or where at says (a vCard's value stands on a
// line of its own). In the standard record an empty mandatory field is no fault.
std::string fieldValue(const FieldInfo& field, const SourceCell* cell, const std::string& record,
                       std::size_t column, bool standardRow, Reports& report, std::string_view at = {});

// The record's bytes, blanks where no value stands.
std::string importedRecord(const RecordFormat& format, const FieldMapping& mapping, const SourceRow& row,
                           const std::string& record, bool standardRow, Reports& report);

// A number as a German spreadsheet writes it, in the form normalNumber reads:
// "1.234,56" and "1,234.56" give "1234.56", "12,50 €" gives "12,50". Other
// texts come back as they are.
std::string withoutGrouping(std::string_view text);

}  // namespace zpa::daten
