#pragma once
// Code page 437, the PC's character set, and its one table of glyphs: the office
// program, velutil and the build tools all read it from here. Text inside the
// office program is code page 437; its literals are written in UTF-8 and converted
// once where they are defined.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codepage/Utf8.h"

namespace zpa {

// The Unicode code point of a CP437 byte as shown on the screen (0x01-0x1F are
// the graphic symbols, 21 is "§"; 0 is shown as a blank).
char32_t cp437ToUnicode(std::uint8_t byte);
// The CP437 byte for a code point, if it has one: printable ASCII is itself,
// other bytes only through their glyphs (U+00A7 is 21, a plain U+000D is nothing).
std::optional<std::uint8_t> unicodeToCp437(char32_t codePoint);

// CP437 bytes to UTF-8 (every byte has a glyph).
std::string toUtf8(std::string_view cp437);
// UTF-8 to CP437; nothing when the text is not valid UTF-8 or has a character
// without a CP437 code. Printable ASCII maps to itself.
std::optional<std::string> fromUtf8(std::string_view utf8);
// For literals known to be convertible: UTF-8 to CP437, unconvertible characters as "?".
// Control characters (0x01-0x1F, 0x7F) in a literal stand for those bytes, so
// cp437("...\r\n") is a line end.
std::string cp437(std::string_view utf8);

}  // namespace zpa
