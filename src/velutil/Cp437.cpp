#include "Cp437.h"

#include "codepage/Cp437.h"

namespace zpa::velutil {

char32_t cp437CodePoint(std::uint8_t byte) {
  // The utility keeps code 0 as itself; only when shown is it a blank.
  return byte == 0 ? 0 : cp437ToUnicode(byte);
}

void appendCp437AsUtf8(std::string& out, std::uint8_t byte) {
  appendUtf8(out, cp437ToUnicode(byte));
}

std::optional<std::uint8_t> cp437Byte(char32_t codePoint) {
  // ASCII control codes stand for themselves here, unlike in the office program's
  // texts, where only their glyphs do.
  if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
  return unicodeToCp437(codePoint);
}

Utf8Char decodeUtf8(std::string_view text) {
  if (text.empty()) return {std::nullopt, 0};
  std::size_t length = 0;
  char32_t codePoint = 0;
  if (!zpa::decodeUtf8(text, length, codePoint)) return {std::nullopt, 1};
  return {codePoint, length};
}

std::string printable(std::string_view text, std::size_t maxCharacters) {
  constexpr std::string_view HEX = "0123456789ABCDEF";
  std::string out;
  std::size_t characters = 0;
  while (!text.empty()) {
    // Compared before counting, so text of exactly maxCharacters gets no mark: with a limit of 3,
    // "abc" stays whole and "abcd" becomes "abc…". An escape counts as one character although it
    // fills four places.
    if (characters++ == maxCharacters) {
      out += "…";
      break;
    }
    const Utf8Char c = decodeUtf8(text);
    const bool control = !c.codePoint || *c.codePoint < 0x20 || (*c.codePoint >= 0x7F && *c.codePoint < 0xA0);
    if (control) {
      const auto byte = static_cast<unsigned char>(text[0]);
      out += {'\\', 'x', HEX[byte >> 4], HEX[byte & 15]};
      // Only one byte is consumed, even for a valid C1 character: C2 85 comes out as \xC2, then
      // the lone 85 is malformed and becomes \x85.
      text.remove_prefix(1);
    } else {
      out += text.substr(0, c.length);
      text.remove_prefix(c.length);
    }
  }
  return out;
}

}  // namespace zpa::velutil
