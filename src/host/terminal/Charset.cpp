/*
 * Maps Unicode characters to the bytes of the terminal's character set and single high bytes back
 * to characters. The set is chosen from the locale's codeset name, and the same small table serves
 * Latin-9 in both directions. An empty string or 0 tells the caller that there is no counterpart.
 */
#include "host/terminal/Charset.h"

#include <langinfo.h>

#include <array>
#include <cctype>

#include "codepage/Cp437.h"

namespace zpa::terminal {

namespace {

// Where ISO-8859-15 differs from ISO-8859-1.
struct Latin9Change {
  unsigned char byte;
  char32_t codePoint;
};
constexpr std::array<Latin9Change, 8> LATIN9_CHANGES = {{{0xA4, 0x20AC},
                                                         {0xA6, 0x0160},
                                                         {0xA8, 0x0161},
                                                         {0xB4, 0x017D},
                                                         {0xB8, 0x017E},
                                                         {0xBC, 0x0152},
                                                         {0xBD, 0x0153},
                                                         {0xBE, 0x0178}}};

std::string utf8(char32_t cp) {
  std::string out;
  appendUtf8(out, cp);
  return out;
}

}  // namespace

Charset charsetNamed(std::string_view codeset) {
  std::string name;
  for (char c : codeset) {
    // Dropping punctuation and case makes "iso-8859-15" and "ISO8859-15" the same name,
    // "ISO885915".
    if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(static_cast<char>(std::toupper(c)));
  }
  if (name == "UTF8") return Charset::UTF8;
  if (name == "ISO88591" || name == "LATIN1") return Charset::LATIN1;
  if (name == "ISO885915" || name == "LATIN9") return Charset::LATIN9;
  // An unknown name falls back to ASCII, the smallest of the sets.
  return Charset::ASCII;
}

Charset localeCharset() {
  // nl_langinfo reports the locale set by setlocale; until that is called it describes the "C"
  // locale.
  const char* codeset = nl_langinfo(CODESET);
  return charsetNamed(codeset ? codeset : "");
}

std::string encodeCharacter(Charset set, char32_t cp) {
  // Control characters are never passed on as text.
  if (cp == 0 || cp == 0x7F || (cp < 0x20)) return {};
  switch (set) {
    case Charset::UTF8:
      return cp <= 0x10FFFF ? utf8(cp) : std::string();
    case Charset::ASCII:
      return cp < 0x80 ? std::string(1, static_cast<char>(cp)) : std::string();
    case Charset::LATIN9:
      for (const auto& c : LATIN9_CHANGES) {
        if (c.codePoint == cp) return std::string(1, static_cast<char>(c.byte));
        // Byte 0xA4 is the euro sign in Latin-9, so U+00A4 has no byte there and must not reach
        // the Latin-1 case.
        if (c.byte == cp) return {};  // the Latin-1 symbol that was replaced
      }
      [[fallthrough]];
    case Charset::LATIN1:
      // The gap from 0x80 to 0x9F holds the C1 controls.
      if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return std::string(1, static_cast<char>(cp));
      return {};
  }
  return {};
}

char32_t decodeByte(Charset set, unsigned char byte) {
  // ASCII bytes give 0 here as well, so a caller has to deal with them itself.
  if (byte < 0xA0) return 0;  // C1 controls are no characters
  switch (set) {
    case Charset::LATIN9:
      for (const auto& c : LATIN9_CHANGES) {
        if (c.byte == byte) return c.codePoint;
      }
      return byte;
    case Charset::LATIN1:
      return byte;
    case Charset::UTF8:
    case Charset::ASCII:
      break;
  }
  // In UTF-8 a single high byte is no whole character, and ASCII has none.
  return 0;
}

}  // namespace zpa::terminal
