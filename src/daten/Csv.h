#pragma once
// CSV as RFC 4180 describes it: fields separated by commas, records by CR LF
// (LF or CR alone are read too), a field in double quotes may hold commas,
// line breaks and doubled quotes. A quote anywhere else is an error.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "daten/RowSource.h"
#include "daten/Utf8Input.h"

namespace zpa::daten {

// A field as text in quotes, inner quotes doubled.
std::string csvQuoted(std::string_view utf8);

using CsvField = SourceCell;
using CsvRow = SourceRow;

class CsvReader : public RowSource {
 public:
  // Longer fields and longer rows are counted, not kept: no field of a record
  // file is wider than 72 characters, so anything past this is cut anyway.
  static constexpr std::size_t MAX_FIELD_CHARACTERS = 4096;
  static constexpr std::size_t MAX_FIELDS = 256;

  explicit CsvReader(Utf8Input& input) : input_(input) {}
  // The next row; false at the end of the input or on an error (error() says where).
  bool next(CsvRow& row) override;
  const std::optional<std::string>& error() const override { return error_ ? error_ : input_.error(); }

 private:
  bool fail(long line, long column, const std::string& message);
  Utf8Input& input_;
  std::optional<std::string> error_;
};

}  // namespace zpa::daten
