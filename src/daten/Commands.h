#pragma once
// The jobs of zpa-daten, each in a file of its own (RecordExport.cpp,
// RecordImport.cpp, AddressConvert.cpp, TextExport.cpp, TextImport.cpp). Each checks its input
// before it makes its output, writes nothing but its output, reports on err
// and returns the exit status: 0 done (reports included), 1 nothing written.

#include <filesystem>
#include <ostream>
#include <vector>

#include "daten/FieldMapping.h"
#include "daten/Utf8Input.h"

namespace zpa::daten {

inline constexpr int EXIT_DONE = 0;
inline constexpr int EXIT_NOTHING_WRITTEN = 1;
inline constexpr int EXIT_USAGE = 2;

// SPREADSHEET: the CSV a German spreadsheet opens as it stands (";", decimal
// comma, UTF-8 with a byte order mark).
enum class Format { CSV, VCARD, SPREADSHEET };

struct Job {
  std::filesystem::path input;   // "-" is standard input (imports only)
  std::filesystem::path output;  // empty: standard output (exports only)
  Format format = Format::CSV;
  bool standardRecord = false;  // the standard record is the first row
  bool ruler = true;            // keep the ruler line of a text
  bool replace = false;         // an existing output may be replaced
  // A CSV import's input: its separator (0: found in the first line), its
  // encoding, and the columns' fields where the first row does not name them.
  char32_t separator = 0;
  TextEncoding encoding = TextEncoding::FIND_OUT;
  std::vector<ColumnChoice> columns;
  // Postcode digits of a new address file: 4 or 5 as asked, 0 as the
  // settings file in the new file's directory chooses.
  int postcodeDigits = 0;
};

int exportRecords(const Job& job, std::ostream& err);
int importRecords(const Job& job, std::ostream& err);
// A DOS-layout address file into a new five-digit one; the old file is only read.
int convertAddresses(const Job& job, std::ostream& err);
int exportText(const Job& job, std::ostream& err);
int importText(const Job& job, std::ostream& err);

}  // namespace zpa::daten
