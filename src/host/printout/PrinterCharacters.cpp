/*
 * Turns one byte sent to the printer into the Unicode character that lands on the sheet. Bytes
 * from 0x80 up and byte 21 go through code page 437, twelve ASCII positions are looked up in the
 * table of the chosen national set, and what is left stands for itself. Nothing is remembered
 * between calls, so the caller passes the set in force with every byte.
 */
#include "host/printout/PrinterCharacters.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "codepage/Cp437.h"

namespace zpa {

namespace {

// The twelve bytes the international character sets replace, and their
// characters in USA (0), France, Germany, UK, Denmark I, Sweden, Italy,
// Spain I, Japan, Norway, Denmark II, Spain II and Latin America (12).
constexpr std::array<std::uint8_t, 12> NATIONAL_BYTES = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                                         0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
// Columns follow the order of NATIONAL_BYTES, so the two tables must change together: column 3
// belongs to 0x5B, "[" in row 0 and "Ä" in row 2.
constexpr std::array<std::array<char32_t, 12>, CHARACTER_SET_COUNT> NATIONAL_SETS = {{
    {U'#', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'},
    {U'#', U'$', U'à', U'°', U'ç', U'§', U'^', U'`', U'é', U'ù', U'è', U'¨'},
    {U'#', U'$', U'§', U'Ä', U'Ö', U'Ü', U'^', U'`', U'ä', U'ö', U'ü', U'ß'},
    {U'£', U'$', U'@', U'[', U'\\', U']', U'^', U'`', U'{', U'|', U'}', U'~'},
    {U'#', U'$', U'@', U'Æ', U'Ø', U'Å', U'^', U'`', U'æ', U'ø', U'å', U'~'},
    {U'#', U'¤', U'É', U'Ä', U'Ö', U'Å', U'Ü', U'é', U'ä', U'ö', U'å', U'ü'},
    {U'#', U'$', U'@', U'°', U'\\', U'é', U'^', U'ù', U'à', U'ò', U'è', U'ì'},
    {U'₧', U'$', U'@', U'¡', U'Ñ', U'¿', U'^', U'`', U'¨', U'ñ', U'}', U'~'},
    {U'#', U'$', U'@', U'[', U'¥', U']', U'^', U'`', U'{', U'|', U'}', U'~'},
    {U'#', U'¤', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'},
    {U'#', U'$', U'É', U'Æ', U'Ø', U'Å', U'Ü', U'é', U'æ', U'ø', U'å', U'ü'},
    {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'`', U'í', U'ñ', U'ó', U'ú'},
    {U'#', U'$', U'á', U'¡', U'Ñ', U'¿', U'é', U'ü', U'í', U'ñ', U'ó', U'ú'},
}};

}  // namespace

char32_t printedCharacter(std::uint8_t byte, int characterSet) {
  if (byte >= 0x80 || byte == SECTION_SIGN) return cp437ToUnicode(byte);
  const auto* at = std::find(NATIONAL_BYTES.begin(), NATIONAL_BYTES.end(), byte);
  // The set number is used as the row without a range check here, so it must lie between 0 and 12.
  // For byte 0x7E in set 2 the column is 11, which gives "ß".
  if (at != NATIONAL_BYTES.end())
    return NATIONAL_SETS[static_cast<std::size_t>(characterSet)]
                        [static_cast<std::size_t>(at - NATIONAL_BYTES.begin())];
  return byte;
}

}  // namespace zpa
