#pragma once
// vCard 4.0 (RFC 6350) for an address record.

#include <map>
#include <span>
#include <string>
#include <string_view>

namespace zpa::daten {

// The twelve fields of an address record, in their order.
enum AddressField : std::size_t {
  ANREDE,
  VORNAME,
  NAME,
  ZUSATZ,
  STRASSE,
  LAND,
  PLZ,
  ORT,
  BRIEFANREDE,
  TELEFON,
  BEMERKUNG_1,
  BEMERKUNG_2,
  ADDRESS_FIELDS
};

// The UIDs of one export. A card's UID is a name-based UUID over the record
// file's name (in capitals: zPA finds it without regard to case), the name and
// the first name, so the same person in the same file keeps the UID from one
// export to the next, whatever else changes or wherever the record moves.
// Records with the same name are told apart by their order.
class VcardUids {
 public:
  explicit VcardUids(std::string_view fileName);
  // "urn:uuid:…" for the record with these twelve fields, UTF-8.
  std::string next(std::span<const std::string> fields, bool standardRecord);

 private:
  std::string file_;
  std::map<std::string, int> seen_;
};

// The card of the twelve fields of an address, UTF-8, trailing blanks removed.
// The letter salutation goes into X-ZPA-BRIEFANREDE, which other programs keep
// unread; PRODID says that zpa-daten wrote the card.
std::string addressVcard(std::span<const std::string> fields, std::string_view uid);

inline constexpr std::string_view VCARD_PRODID = "-//zPA//zpa-daten//DE";

// A value escaped as vCard text ("\\", "\,", "\n"); component also escapes ";".
std::string vcardText(std::string_view value, bool component);
// Lines longer than 75 bytes folded (CR LF and a blank), never inside a character.
std::string vcardLine(std::string_view line);

}  // namespace zpa::daten
