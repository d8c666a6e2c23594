#pragma once
// The character a dot-matrix printer prints for a byte: the international
// character sets of ESC R over ASCII, and code page 437 above 127.

#include <cstdint>

namespace zpa {

// ESC R 0 (USA) to 12 (Latin America).
inline constexpr int CHARACTER_SET_COUNT = 13;

// The byte zPA stores "§" in (its own character table shows byte 21 as "§").
// To a dot-matrix printer it is a control code without a meaning, which would
// make the sign vanish from every printed letter; the virtual printer prints it.
inline constexpr std::uint8_t SECTION_SIGN = 0x15;

// byte: 0x20 and up, or the byte zPA stores "§" in (21).
char32_t printedCharacter(std::uint8_t byte, int characterSet);

}  // namespace zpa
