#pragma once
// The terminal's character set, as the locale names it (nl_langinfo(CODESET)):
// how typed bytes become characters and which characters the screen can show.

#include <string>
#include <string_view>

namespace zpa::terminal {

enum class Charset {
  UTF8,
  LATIN1,  // ISO-8859-1
  LATIN9,  // ISO-8859-15: Latin-1 with the euro sign and a few letters in place of symbols
  ASCII,   // plain 7-bit text; also any character set this program does not know
};

// The set a CODESET name stands for ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968", ...).
Charset charsetNamed(std::string_view codeset);
// The set of the locale in force (after setlocale).
Charset localeCharset();

// The terminal's bytes for a code point; empty when the set lacks it.
std::string encodeCharacter(Charset set, char32_t codePoint);
// The code point of a byte 0x80-0xFF in an 8-bit set; 0 for UTF-8 and ASCII,
// where such a byte is no character of its own.
char32_t decodeByte(Charset set, unsigned char byte);

}  // namespace zpa::terminal
