/*
 * Turns Unicode characters into CP437 bytes, or into plain text where the code page has no byte
 * for them. A single character goes through cp437OrStandIn, which asks the code page first and
 * standIn second. Pasted text runs through one loop that drops control codes, unifies line ends
 * and merges a letter with the combining mark after it: composedLetter finds the joint character,
 * cp437OrStandIn its bytes. The tables are constant and indexed by the distance from U+00C0 or
 * U+0100, so one character too many or too few shifts every entry behind it.
 */
#include "platform/StandIn.h"

#include <array>
#include <string_view>

#include "codepage/Cp437.h"

namespace zpa {

namespace {

// Plain letters for U+00C0-U+00FF and U+0100-U+017F where CP437 has no form;
// '?' where there is none. The two-letter ones are handled apart.
constexpr std::string_view LATIN_1 = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty";
constexpr std::string_view LATIN_EXTENDED_A =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi??JjKkkLlLlLlLlLlNnNnNnnNnOoOoOo??"
    "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// The sizes match the ranges 0xC0-0xFF and 0x100-0x17F, so the range tests in standIn are enough
// to keep its index inside the tables.
static_assert(LATIN_1.size() == 64 && LATIN_EXTENDED_A.size() == 128);
// The accent each of those letters carries over its plain letter, by a sign of
// its shape: ` grave, ' acute, ^ circumflex, ~ tilde, - macron, u breve,
// . dot above, : diaeresis, o ring, " double acute, v caron, , cedilla,
// ; ogonek; a blank where the letter is no plain letter with one accent.
constexpr std::string_view LATIN_1_ACCENTS =
    "`'^~:o ,`'^:`'^: ~`'^~:  `'^:'  `'^~:o ,`'^:`'^: ~`'^~:  `'^:' :";
constexpr std::string_view LATIN_EXTENDED_A_ACCENTS =
    "--uu;;''^^..vvvv  --uu..;;vv^^uu..,,^^  ~~--uu;;.   ^^,, '',,vv    '',,vv   --uu\"\"  '',,vv''^^,,vv,,vv"
    "  ~~--uuoo\"\";;^^^^:''..vv ";
// composedLetter reads a letter and its accent with the same index, so each pair of tables needs
// equal length.
static_assert(LATIN_1_ACCENTS.size() == LATIN_1.size() &&
              LATIN_EXTENDED_A_ACCENTS.size() == LATIN_EXTENDED_A.size());

struct Mark {
  char32_t code;
  char sign;
};
constexpr std::array<Mark, 13> MARKS = {{{0x0300, '`'},
                                         {0x0301, '\''},
                                         {0x0302, '^'},
                                         {0x0303, '~'},
                                         {0x0304, '-'},
                                         {0x0306, 'u'},
                                         {0x0307, '.'},
                                         {0x0308, ':'},
                                         {0x030A, 'o'},
                                         {0x030B, '"'},
                                         {0x030C, 'v'},
                                         {0x0327, ','},
                                         {0x0328, ';'}}};

struct Replacement {
  char32_t code;
  std::string_view text;
};
constexpr std::array<Replacement, 35> REPLACEMENTS = {{
    {0x2018, "'"},   {0x2019, "'"},   {0x201A, "'"},   {0x201B, "'"},   {0x2032, "'"},  {0x00B4, "'"},
    {0x201C, "\""},  {0x201D, "\""},  {0x201E, "\""},  {0x201F, "\""},  {0x2033, "\""}, {0x2010, "-"},
    {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},   {0x2014, "-"},   {0x2015, "-"},  {0x2212, "-"},
    {0x2026, "..."}, {0x20AC, "EUR"}, {0x00A9, "(C)"}, {0x00AE, "(R)"}, {0x2122, "TM"}, {0x0132, "IJ"},
    {0x0133, "ij"},  {0x0152, "OE"},  {0x0153, "oe"},  {0x1E9E, "SS"},  {0x2039, "<"},  {0x203A, ">"},
    {0x200B, ""},    {0x200C, ""},    {0x200D, ""},    {0x2060, ""},    {0xFEFF, ""},
}};

// The line and paragraph separators U+2028 and U+2029 count as spaces here, so in pasted text they
// give a blank and no line end.
bool isOtherSpace(char32_t c) {
  return (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0x2028 ||
         c == 0x2029;
}

}  // namespace

std::optional<std::string> standIn(char32_t c) {
  for (const Replacement& r : REPLACEMENTS) {
    if (r.code == c) return std::string(r.text);
  }
  if (isOtherSpace(c)) return " ";
  if (c >= 0xC0 && c < 0x100 && LATIN_1[c - 0xC0] != '?') return std::string(1, LATIN_1[c - 0xC0]);
  if (c >= 0x100 && c < 0x180 && LATIN_EXTENDED_A[c - 0x100] != '?') {
    return std::string(1, LATIN_EXTENDED_A[c - 0x100]);
  }
  return std::nullopt;
}

std::optional<std::string> cp437OrStandIn(char32_t c) {
  if (const auto byte = unicodeToCp437(c); byte && *byte != 0)
    return std::string(1, static_cast<char>(*byte));
  return standIn(c);
}

bool isCombiningMark(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

char32_t composedLetter(char32_t base, char32_t mark) {
  // Limiting the base to ASCII letters keeps the casts to char below exact, and lets pastedText
  // take back exactly one byte for it.
  if (!((base >= 'A' && base <= 'Z') || (base >= 'a' && base <= 'z'))) return 0;
  char sign = 0;
  for (const Mark& m : MARKS) {
    if (m.code == mark) sign = m.sign;
  }
  if (sign == 0) return 0;
  // Example: 'u' with U+0308 has the sign ':'; both tables match at index 60, and 0xC0 + 60 is
  // U+00FC.
  for (std::size_t i = 0; i < LATIN_1.size(); ++i) {
    if (LATIN_1[i] == static_cast<char>(base) && LATIN_1_ACCENTS[i] == sign)
      return 0xC0 + static_cast<char32_t>(i);
  }
  for (std::size_t i = 0; i < LATIN_EXTENDED_A.size(); ++i) {
    if (LATIN_EXTENDED_A[i] == static_cast<char>(base) && LATIN_EXTENDED_A_ACCENTS[i] == sign) {
      return 0x100 + static_cast<char32_t>(i);
    }
  }
  return 0;
}

PastedText pastedText(std::u32string_view characters) {
  constexpr char LINE_END = '\n';
  PastedText out;
  char32_t previous = 0;
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const char32_t c = characters[i];
    if (c == 0x1B) {
      // Esc and what it starts (a key's sequence, ESC [ ... final byte, or
      // Alt with one character) go whole: none of it is text.
      if (i + 1 < characters.size() && (characters[i + 1] == '[' || characters[i + 1] == 'O')) {
        // Skips to the final byte and leaves i on it, so the loop's own step moves past it. In ESC
        // [ 1 ; 5 C the scan stops at 'C'. A sequence cut off by the end of the text swallows the
        // rest.
        i += 2;
        while (i < characters.size() && !(characters[i] >= 0x40 && characters[i] <= 0x7E)) ++i;
      } else if (i + 1 < characters.size() && characters[i + 1] >= 0x20) {
        ++i;
      }
      // A mark after the sequence must not join the letter in front of it.
      previous = 0;
      continue;
    }
    if (c == '\r' || c == '\n') {
      // CR has already written the line end, so the LF right behind it adds none: CR LF LF gives
      // two line ends.
      if (!(c == '\n' && previous == '\r')) out.text.push_back(LINE_END);
    } else if (c == '\t') {
      out.text.push_back(' ');
    } else if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      // no text: dropped
    } else if (isCombiningMark(c)) {
      // previous is the character as pasted, not the byte written. A second mark in a row
      // therefore finds a mark as its base and is dropped, as is a mark without a joint letter;
      // neither sets refused.
      const char32_t letter = composedLetter(previous, c);
      if (const auto bytes = letter != 0 ? cp437OrStandIn(letter) : std::nullopt;
          bytes && !out.text.empty()) {
        // The plain letter was written one step earlier and is replaced: 'c' with a caron becomes
        // U+010D, which comes back as 'c' if CP437 lacks it.
        out.text.pop_back();
        out.text += *bytes;
      }
    } else if (const auto bytes = cp437OrStandIn(c)) {
      out.text += *bytes;
    } else {
      out.refused = true;
    }
    previous = c;
  }
  return out;
}

}  // namespace zpa
