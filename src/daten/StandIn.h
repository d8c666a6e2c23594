#pragma once
// Characters that code page 437 lacks, and what is written in their place.

#include <string>
#include <string_view>

namespace zpa::daten {

// The CP437 bytes written for a character: the character itself when the
// program's table has it, otherwise a stand-in (a plain letter for an accented
// one, straight quotes for typographic ones, "EUR" for the euro sign, "?" for
// the rest). exact tells which of the two it was.
struct Cp437Char {
  std::string bytes;
  bool exact = true;
};
Cp437Char toCp437Char(char32_t c);

// U+20AC and its UTF-8 form, for reports: "„€“ (U+20AC)".
std::string describeCharacter(char32_t c);
std::string utf8(char32_t c);
std::string utf8(std::u32string_view text);

}  // namespace zpa::daten
