/*
 * Translates between code page 437 bytes, Unicode code points and UTF-8, and makes foreign text
 * fit for display. The two glyph tables serve both directions: cp437CodePoint indexes them, and
 * cp437Byte searches them through it. Output goes through appendUtf8, while printable walks its
 * input with decodeUtf8 one sequence at a time. Nothing is kept between calls.
 */
#include "Cp437.h"

#include <array>

namespace zpa::velutil {
namespace {

// Bytes 0x20..0x7E are ASCII and not listed; index 0 stands for 0x00..0x1F, then 0x7F..0xFF.
constexpr std::array<char16_t, 32> LOW_GLYPHS = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// The order is the mapping: entry i belongs to byte 0x7F + i, so 0x84 takes entry 5, U+00E4.
constexpr std::array<char16_t, 129> HIGH_GLYPHS = {
    0x2302,  // 0x7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t cp437CodePoint(std::uint8_t byte) {
  if (byte < LOW_GLYPHS.size()) return LOW_GLYPHS[byte];
  if (byte < 0x7F) return byte;
  return HIGH_GLYPHS[byte - 0x7F];
}

// Picks the shortest form that holds the value and appends to out without clearing it. U+00E4
// gives 0xC0 | 3 and 0x80 | 0x24, the bytes C3 A4.
void appendUtf8(std::string& out, char32_t codePoint) {
  auto put = [&out](unsigned value) { out.push_back(static_cast<char>(value)); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

void appendCp437AsUtf8(std::string& out, std::uint8_t byte) {
  appendUtf8(out, byte == 0 ? U' ' : cp437CodePoint(byte));
}

// Control codes return early as themselves, so the search matters only for glyphs: U+263A gives 1,
// and both U+007F and U+2302 give 0x7F.
std::optional<std::uint8_t> cp437Byte(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
  for (unsigned byte = 1; byte < 256; ++byte) {
    // These bytes map to themselves, and the early return has already dealt with such code points.
    if (byte >= 0x20 && byte < 0x7F) continue;
    if (cp437CodePoint(static_cast<std::uint8_t>(byte)) == codePoint) return static_cast<std::uint8_t>(byte);
  }
  return std::nullopt;
}

Utf8Char decodeUtf8(std::string_view text) {
  // Length 0 occurs only here, so a caller that advances by length must stop at empty text itself.
  if (text.empty()) return {std::nullopt, 0};
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  // Smallest value that needs this length; C0 80 decodes to 0, below 0x80, and is refused.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return {std::nullopt, 1};
  }
  if (text.size() < length) return {std::nullopt, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return {std::nullopt, 1};
    value = (value << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not characters.
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {std::nullopt, 1};
  return {value, length};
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
