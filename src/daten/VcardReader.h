#pragma once
// vCards as rows for the record import: first a row of the address file's
// field names, then one row a card, the card's values in the fields' order.
// What a card holds that an address record has no field for is reported and
// left out; nothing goes into another field unasked.

#include <optional>
#include <string>

#include "daten/RecordLayout.h"
#include "daten/Reports.h"
#include "daten/RowSource.h"
#include "daten/VcardLines.h"

namespace zpa::daten {

// The input begins (after a byte order mark and blank lines) with BEGIN:VCARD.
bool looksLikeVcard(std::string_view start);

class VcardReader : public RowSource {
 public:
  VcardReader(const ByteInput& bytes, Reports& report) : lines_(bytes), report_(report) {}
  bool next(SourceRow& row) override;
  const std::optional<std::string>& error() const override { return error_ ? error_ : lines_.error(); }

 private:
  bool fail(std::string message);
  VcardLines lines_;
  Reports& report_;
  std::optional<std::string> error_;
  bool headingGiven_ = false;
  long cards_ = 0;
};

}  // namespace zpa::daten
