#pragma once
// The utility's view of the one code page table (codepage/Cp437.h): ROM bytes as
// code points and back, and text made safe to show.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zpa::velutil {

// Code page 437 with the glyphs the PC's text screen shows for every byte, the control
// codes 1..31 and 127 included.
char32_t cp437CodePoint(std::uint8_t byte);

// Appends the UTF-8 form of a ROM byte as the screen would show it; code 0 shows as a blank.
void appendCp437AsUtf8(std::string& out, std::uint8_t byte);

// The byte that shows this code point, if code page 437 has one. Plain ASCII (control
// codes included) maps to itself.
std::optional<std::uint8_t> cp437Byte(char32_t codePoint);

// Decodes one UTF-8 sequence at the start of text; returns the code point and the bytes it
// took, or nullopt (one byte taken) for a malformed sequence.
struct Utf8Char {
  std::optional<char32_t> codePoint;
  std::size_t length;
};
Utf8Char decodeUtf8(std::string_view text);

// Text from a file or the environment made safe to show on a terminal: control
// characters (C0, DEL, C1) and bytes that are no UTF-8 become \xNN; beyond
// maxCharacters the rest is cut and "…" marks the cut.
std::string printable(std::string_view text, std::size_t maxCharacters = 60);

}  // namespace zpa::velutil
