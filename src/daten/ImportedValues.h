#pragma once
// The record an import makes of one row of its input: each cell as the CP437
// value of its field, with a report of everything that was changed or left out.

#include <string>

#include "daten/FieldMapping.h"
#include "daten/RecordLayout.h"
#include "daten/Reports.h"
#include "daten/RowSource.h"

namespace zpa::daten {

// A field's value from its cell (nothing: no column fills the field), which
// stands at line and column of the input. In the standard record an empty
// mandatory field is no fault.
std::string fieldValue(const FieldInfo& field, const SourceCell* cell, long line, std::size_t column,
                       bool standardRow, Reports& report);

// The record's bytes, blanks where no value stands.
std::string importedRecord(const RecordFormat& format, const FieldMapping& mapping, const SourceRow& row,
                           bool standardRow, Reports& report);

}  // namespace zpa::daten
