#pragma once
// What zpa-daten needs of the record files beyond the record engine: the
// German field names and which fields hold numbers, over the engine's layouts.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/RecordFile.h"

namespace zpa::daten {

struct FieldInfo {
  std::string_view name;  // the header of its CSV column
  int offset = 0;
  int width = 0;
  int decimals = -1;  // a NUMBER field of an article: 2; -1 otherwise
  bool mandatory = false;
  bool postcode = false;  // four digits, or four or five in a field 5 wide
};

struct RecordFormat {
  RecordKind kind;
  std::string_view extension;  // ".ADR"
  std::string_view title;      // "Adressdatei"
  int length = 0;              // bytes per record
  std::span<const FieldInfo> fields;
  AddressLayout layout = AddressLayout::DOS;
};

const RecordFormat& recordFormat(RecordKind kind);
// For an address file of the layout given (other kinds have one layout).
const RecordFormat& recordFormat(RecordKind kind, AddressLayout layout);
// The kind a file name's extension stands for (without regard to case).
std::optional<RecordKind> kindOfFile(std::string_view fileName);

// Record 1 as the record engine writes it: its header text, blanks to the record's end.
std::string headerRecord(int length, std::int16_t lastRecord);
// The same for a file of format: a five-digit address file's with its mark.
std::string headerRecord(const RecordFormat& format, std::int16_t lastRecord);

// A number as the record files' reader takes the whole text and a spreadsheet
// or Python reads it: an optional sign ("-" or "+"), digits with at most one
// point (not only a point). Export and import judge number fields by it.
bool isNumberText(std::string_view text);

struct FieldNumber {
  std::string text;      // the form's normal form
  bool rounded = false;  // the text had more decimals than the field: rounded
};
// The form's normal form of a number with d decimals: "12.5", "12,5" and
// "+12.5" give "12.50", ".5" gives "0.50", "-0" gives "0.00". More decimals
// than d are rounded half away from zero, as the program rounds money:
// "0.005" gives "0.01". Nothing when the text is no number.
std::optional<FieldNumber> normalNumber(std::string_view text, int decimals);

}  // namespace zpa::daten
