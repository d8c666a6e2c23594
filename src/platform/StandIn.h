#pragma once
// Characters that code page 437 lacks and what goes in their place: "EUR" for
// the euro sign, straight quotes for typographic ones, a hyphen for the
// dashes, the bare letter for a letter with a mark CP437 has no form of. The
// terminal's input, the replay script and zpa-daten all take them from here.

#include <optional>
#include <string>
#include <string_view>

namespace zpa {

// The CP437 text written for a character CP437 lacks (one or more plain
// characters, "" for an invisible one); nothing where there is no stand-in.
// A character CP437 has is no business of this table.
std::optional<std::string> standIn(char32_t c);

// The CP437 bytes for a printable character: its own byte, else its stand-in;
// nothing where it has neither. Control characters are not looked at here.
std::optional<std::string> cp437OrStandIn(char32_t c);

// Marks that combine with the character before them (U+0308, the diaeresis of
// a "u" U+0308 that macOS writes for "ü").
bool isCombiningMark(char32_t c);
// The precomposed Latin letter that a letter and a combining mark after it
// stand for (U+0075 U+0308 is U+00FC "ü"), among U+00C0 to U+017F, the letters
// that have a stand-in; 0 when there is none.
char32_t composedLetter(char32_t base, char32_t mark);

// Pasted text as the program takes it: a line end (CR LF, CR or LF) as byte
// 10, a tab or another space as a blank, control codes dropped (Esc with
// the key sequence or character it starts), a letter and a combining mark after it as the one letter, every
// other character in CP437 or as its stand-in. refused tells that a character
// with neither was left out.
struct PastedText {
  std::string text;
  bool refused = false;
};
PastedText pastedText(std::u32string_view characters);

}  // namespace zpa
