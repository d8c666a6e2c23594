#pragma once
// What a job checks of a record file before it reads its records: whole
// records that its header counts, and, for addresses, the layout the header names.

#include <cstdint>
#include <cstdio>
#include <optional>

#include "daten/RecordLayout.h"
#include "daten/Reports.h"

namespace zpa::daten {

// The last record's number, or nothing, reported.
std::optional<std::int16_t> checkRecordFile(std::FILE* in, const RecordFormat& format, Reports& report);

// The layout record 1 of an address file names; a mark it does not know is
// said, and the file read as the DOS layout. DOS for the other kinds.
AddressLayout addressLayout(std::FILE* in, RecordKind kind, Reports& report);

}  // namespace zpa::daten
