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

// Marks that combine with the character before them (U+0308, the diaeresis of
// a "u" U+0308 that macOS writes for "ü").
bool isCombiningMark(char32_t c);
// The precomposed Latin letter that a letter and a combining mark after it
// stand for (U+0075 U+0308 is U+00FC "ü"), among U+00C0 to U+017F, the letters
// that have a stand-in; 0 when there is none.
char32_t composedLetter(char32_t base, char32_t mark);

// U+20AC and its UTF-8 form, for reports: "„€“ (U+20AC)".
std::string describeCharacter(char32_t c);
// The same for the characters of one letter, shown as the letter they make:
// "„ń“ (U+006E U+0301)".
std::string describeCharacters(std::u32string_view characters);
std::string utf8(char32_t c);
std::string utf8(std::u32string_view text);

}  // namespace zpa::daten
