/*
 * Encodes and decodes single code points in one to four UTF-8 bytes. The decoder checks a whole
 * sequence before it reports anything, so a caller can loop on it and handle a failure at the
 * position where it began.
 */
#include "codepage/Utf8.h"

namespace zpa {

// The value is not checked; a caller must not pass surrogates or values above 0x10FFFF. U+00FC
// takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x3C give C3 BC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool decodeUtf8(std::string_view utf8, std::size_t& position, char32_t& codePoint) {
  if (position >= utf8.size()) return false;
  const auto lead = static_cast<unsigned char>(utf8[position]);
  int more = 0;
  char32_t cp = 0;
  // The smallest value that needs this length; C0 80 decodes to 0, below 0x80, and is refused as
  // overlong.
  char32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    ++position;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    more = 1;
    cp = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2;
    cp = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3;
    cp = lead & 0x07;
    minimum = 0x10000;
  } else {
    return false;
  }
  // The lead byte counts too, so more + 1 bytes must remain.
  if (utf8.size() - position <= static_cast<std::size_t>(more)) return false;
  for (int k = 1; k <= more; ++k) {
    const auto next = static_cast<unsigned char>(utf8[position + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not characters.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  // Both outputs are set only here, after the last check, so a failure changes neither.
  codePoint = cp;
  position += static_cast<std::size_t>(more) + 1;
  return true;
}

}  // namespace zpa
