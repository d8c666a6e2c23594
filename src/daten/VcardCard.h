#pragma once
// What a vCard says of an address, gathered while the card is read, and the
// address record's row made of it: which property fills which field, the
// salutation and titles as the address form has them, the country's code.

#include <optional>
#include <string>
#include <string_view>

#include "daten/Reports.h"
#include "daten/RowSource.h"

namespace zpa::daten {

// A value of a card with the line it stands on.
struct VcardValue {
  std::u32string text;
  long line = 0;
  std::size_t lost = 0;  // characters past what the reader kept
};

struct VcardCard {
  long number = 0;
  long line = 0;
  bool version21 = false;
  bool ours = false;  // written by zpa-daten: its values stand as the record had them
  bool company = false;
  // The first of each; N, ORG and ADR as they stand, the others with their escapes undone.
  std::optional<VcardValue> n, fn, org, adr, tel, note, anrede, briefanrede;
};

// "Karte 2, Zeile 14"
std::string cardPlace(const VcardCard& card, long line);
// A value of the card that the record does not take, and why.
void reportLeftOut(const VcardCard& card, long line, std::string_view what, std::u32string_view value,
                   std::string_view why, Reports& report);
inline constexpr std::string_view VCARD_NO_FIELD = "eine Adressdatei hat kein Feld dafür";

// The twelve cells of the address record with the places reports name;
// what does not fit a field is reported.
SourceRow addressRow(const VcardCard& card, Reports& report);

}  // namespace zpa::daten
