#pragma once
// vCard 4.0 (RFC 6350) for an address record.

#include <span>
#include <string>

namespace zpa::daten {

// The twelve fields of an address, UTF-8, trailing blanks removed. The letter
// salutation goes into X-ZPA-BRIEFANREDE, which other programs keep unread.
std::string addressVcard(std::span<const std::string> fields);

// A value escaped as vCard text ("\\", "\,", "\n"); component also escapes ";".
std::string vcardText(std::string_view value, bool component);
// Lines longer than 75 bytes folded (CR LF and a blank), never inside a character.
std::string vcardLine(std::string_view line);

}  // namespace zpa::daten
