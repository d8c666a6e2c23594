#pragma once
// Characters that code page 437 lacks, and what is written in their place.

#include <string>
#include <string_view>

#include "platform/StandIn.h"

namespace zpa::daten {

// The CP437 bytes written for a character: the character itself when the
// program's table has it, otherwise its stand-in (platform/StandIn.h), a blank
// for a tab or line break inside a value, "?" for the rest. exact tells which
// of the two it was.
struct Cp437Char {
  std::string bytes;
  bool exact = true;
};
Cp437Char toCp437Char(char32_t c);

// The platform's table, for the readers of UTF-8 input.
using zpa::composedLetter;
using zpa::isCombiningMark;

// U+20AC and its UTF-8 form, for reports: "„€“ (U+20AC)".
std::string describeCharacter(char32_t c);
// The same for the characters of one letter, shown as the letter they make:
// "„ń“ (U+006E U+0301)".
std::string describeCharacters(std::u32string_view characters);
std::string utf8(char32_t c);
std::string utf8(std::u32string_view text);

}  // namespace zpa::daten
