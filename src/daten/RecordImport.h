#pragma once
// The record import behind every input format: rows from a RowSource into the
// record file the job names. The CSV import is a CsvReader handed to it; a new
// format brings its own RowSource and calls importRows the same way.

#include "daten/Commands.h"
#include "daten/Reports.h"
#include "daten/RowSource.h"

namespace zpa::daten {

// The first row names the columns; with job.standardRecord the next one is
// the standard record. Reports about the input go to report, about the
// output to target. The exit status.
int importRows(RowSource& source, const Job& job, Reports& report, Reports& target);

}  // namespace zpa::daten
